#include <QApplication>
#include <QDir>

#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLook.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    bestitem::applyProgramLook(application);

    const std::unique_ptr<bestitem::Dialogs> dialogs = bestitem::createWidgetDialogs();
    int exitCode = 0;
    {
        bestitem::MainWindow window(*dialogs);
        window.show();
        window.activateWindow();
        window.raise();
        exitCode = application.exec();
    }
    return exitCode;
}
