#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "app/ProgramVersion.h"
#include "app/StartFolder.h"
#include "formats/DirectoryEntry.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLook.h"
#include "shell/WidgetDialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bestitem-tool"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BESTITEM_VERSION_TEXT));
    const std::string programFolder =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    QDir::setCurrent(QFile::decodeName(QByteArray::fromStdString(
        bestitem::startFolder(programFolder, bestitem::folderTakesNewFiles(programFolder),
                              QFile::encodeName(QDir::homePath()).toStdString()))));
    bestitem::applyProgramLook(application);

    bestitem::WidgetDialogs dialogs;
    int exitCode = 0;
    {
        bestitem::MainWindow window(dialogs, {}, bestitem::defaultRecoveryFolders());
        dialogs.setOwner(&window);
        window.show();
        window.activateWindow();
        window.raise();
        // Over the window, once it shows.
        QTimer::singleShot(0, &window, [&window] { window.program().offerRecovery(); });
        exitCode = application.exec();
    }
    return exitCode;
}
