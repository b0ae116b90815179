#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ProgramTexts.h"

class QWidget;

namespace bestitem {

// The dialogs of the Qt front end; tests answer them with scripts.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The full path typed or picked, in the platform's bytes; empty on cancel.
    virtual std::string chooseExportPath(QWidget* owner) = 0;
    // The confirmed full path; nothing on cancel.
    virtual std::optional<std::string> chooseSavePath(
        QWidget* owner, const texts::SaveDialogSettings& settings) = 0;
    // The open dialog for a best-item file; empty on cancel.
    virtual std::string chooseImportPath(QWidget* owner,
                                         const texts::OpenDialogSettings& settings) = 0;
    virtual void showNotice(QWidget* owner, const texts::Notice& notice) = 0;
};

// The program's own dialogs on Qt widgets.
std::unique_ptr<Dialogs> createWidgetDialogs();

}  // namespace bestitem
