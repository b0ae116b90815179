#include "shell/GlobalKeys.h"

#include <QGuiApplication>

#include "shell/ShortcutGlobalKeys.h"
#ifdef BESTITEM_HAVE_X11
#include "shell/x11/X11GlobalKeys.h"
#endif

namespace bestitem {

int qtKeyOfVirtualKey(int virtualKey) {
    constexpr int kVirtualF1 = 0x70;
    if (virtualKey < kVirtualF1 || virtualKey > kVirtualF1 + 23) {
        return 0;
    }
    return Qt::Key_F1 + (virtualKey - kVirtualF1);
}

std::unique_ptr<GlobalKeys> createGlobalKeys(QWidget* window) {
#ifdef BESTITEM_HAVE_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto keys = X11GlobalKeys::create()) {
            return keys;
        }
    }
#endif
    return std::make_unique<ShortcutGlobalKeys>(window);
}

}  // namespace bestitem
