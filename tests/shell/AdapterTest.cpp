// The Qt front end forwards what the user does to the program and shows what
// the program tells it.
#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#ifdef BESTITEM_HAVE_X11
#include "shell/x11/X11GlobalKeys.h"
#endif
#include "tests/shell/ShellFixture.h"

namespace bestitem::testing {
namespace {

using AdapterTest = ShellTest;

TEST_F(AdapterTest, ButtonsAndKeysReachTheProgram) {
    const std::string path = dir.file("export.txt");
    writeBytes(path, "1;\xB3\xA4\xBD\xA3;x\r\n2;Shield;y");
    dialogs.exportPaths.push_back(path);
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_EQ(window.model().rowCount(), 2);
    EXPECT_EQ(window.pathBox().text().toStdString(), path);
    EXPECT_EQ(window.list().columnWidth(0), 50);

    selectRows({1});
    pressKey(1);  // F2
    EXPECT_EQ(marks(1), "0111");

    dialogs.savePaths.push_back(dir.file("bestitem.ini"));
    QTest::mouseClick(control<QPushButton>("按钮2"), Qt::LeftButton);
    EXPECT_EQ(readBytes(dir.file("bestitem.ini")),
              "Version=20191122\r\n\xB3\xA4\xBD\xA3=0,0,0,0\r\nShield=0,1,1,1");
    ASSERT_EQ(dialogs.notices.size(), 1u);
    EXPECT_EQ(dialogs.notices[0].title, "保存成功：");
}

TEST(AdapterBusy, ALongLoadShowsTheBusyCursorThenAModalProgressWindow) {
    ScriptedDialogs dialogs;
    double now = 0;
    MainWindow window(dialogs, ProgramClock{[] {
                                                return LocalDate{2019, 11, 22};
                                            },
                                            [&now] { return now += 1.5; }});
    window.setGlobalKeys(std::make_unique<FakeGlobalKeys>());
    window.show();
    TempDir dir;
    const std::string path = dir.file("big.txt");
    std::string big;
    for (int i = 0; i < 400'000; ++i) {
        big += "1;Name;x\r\n";  // 4 MB: a few chunks, so a few reports
    }
    writeBytes(path, big);

    bool cursorSeen = false;
    bool modalProgressSeen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QApplication::overrideCursor() != nullptr &&
            QApplication::overrideCursor()->shape() == Qt::WaitCursor) {
            cursorSeen = true;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modalProgressSeen = modal->findChild<QProgressBar*>() != nullptr;
        }
    });
    probe.start(0);
    dialogs.exportPaths.push_back(path);
    window.runLoadCommand();
    probe.stop();
    EXPECT_TRUE(cursorSeen);
    EXPECT_TRUE(modalProgressSeen);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(window.model().rowCount(), 400'000);
}

#ifdef BESTITEM_HAVE_X11
TEST(X11GlobalKeys, LockVariants) {
    using Variants = std::vector<std::uint16_t>;
    EXPECT_EQ(X11GlobalKeys::lockVariants(0x10), (Variants{0, 0x02, 0x10, 0x12}));
    EXPECT_EQ(X11GlobalKeys::lockVariants(0x08), (Variants{0, 0x02, 0x08, 0x0A}));
    EXPECT_EQ(X11GlobalKeys::lockVariants(0), (Variants{0, 0x02}));
}
#endif

}  // namespace
}  // namespace bestitem::testing
