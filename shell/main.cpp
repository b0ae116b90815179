#include <QApplication>
#include <QDir>

#include "app/ProgramVersion.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLook.h"
#include "shell/WidgetDialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bestitem-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BESTITEM_VERSION_TEXT));
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    bestitem::applyProgramLook(application);

    bestitem::WidgetDialogs dialogs;
    int exitCode = 0;
    {
        bestitem::MainWindow window(dialogs);
        dialogs.setOwner(&window);
        window.show();
        window.activateWindow();
        window.raise();
        exitCode = application.exec();
    }
    return exitCode;
}
