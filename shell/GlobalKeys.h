#pragma once

#include <QObject>
#include <memory>

#include "app/ProgramWindow.h"

class QWidget;

namespace bestitem {

// Keys bound for the whole desktop; a press of a bound key emits its identifier.
class GlobalKeys : public QObject, public KeyGrabber {
    Q_OBJECT
public:
    using QObject::QObject;
    ~GlobalKeys() override = default;

    // Whether keys act while other programs have the focus.
    virtual bool isDesktopWide() const = 0;

signals:
    void pressed(int id);
};

// The X11 backend on the xcb platform, window-wide shortcuts elsewhere.
std::unique_ptr<GlobalKeys> createGlobalKeys(QWidget* window);

// The Qt key of a Windows virtual-key code for F1..F24; 0 for any other code.
int qtKeyOfVirtualKey(int virtualKey);

}  // namespace bestitem
