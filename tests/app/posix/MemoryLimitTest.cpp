// A shortage of memory is a message, never an abort: child processes with a
// limit on their address space load an export of twenty million empty records,
// and import marks.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "tests/app/ProgramFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set under either compiler's way of reporting AddressSanitizer; both tests then skip.
#define BESTITEM_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BESTITEM_UNDER_ASAN 1
#endif

namespace bestitem::testing {
namespace {

// Reads the VmSize line of /proc/self/status, which is given in kB. For example, "VmSize:   20480
// kB" gives 20,971,520 bytes. stoull skips the leading spaces and stops at " kB". With no such
// line the result is 0.
std::uint64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

TEST_F(ProgramTest, ALoadThatDoesNotFitIntoMemoryIsToldAndChangesNothing) {
#ifdef BESTITEM_UNDER_ASAN
    GTEST_SKIP() << "SKIPPED: the address sanitizer reserves more address space than any limit";
#endif
    load("1;A;x");
    const std::string path = dir.file("empty-records.txt");
    {
        std::ofstream out(path, std::ios::binary);
        std::string lines;
        // 2^19 CRLF pairs make a 1 MiB string. Written 40 times, that gives 40 MiB and 20,971,520
        // empty records.
        for (int i = 0; i < (1 << 19); ++i) {
            lines += "\r\n";
        }
        for (int i = 0; i < 40; ++i) {
            out << lines;  // 40 MB, 20 million records
        }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit is the child's present address space plus 160 MiB, so whatever the process
        // already maps, the load has a fixed 160 MiB to grow into.
        const rlim_t limit = addressSpaceBytes() + (160 << 20);
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_AS, &bound);
        // Checked inside the forked child: there must be exactly one notice, with the load-failure
        // title and the file's path, and the single row loaded before must still be the only one.
        // The exit code carries the verdict to the parent.
        program.loadPath(path);
        const bool told = window.notices.size() == 1 && window.notices[0].title == "载入失败：" &&
                          window.notices[0].text.find(path) != std::string::npos;
        const bool unchanged = program.table().rowCount() == 1 && window.appended.size() == 1;
        ::_exit(told && unchanged ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An end by signal, such as an abort from a failed allocation, fails the test outright instead
    // of giving an exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whatever point of an import memory runs out at, the box tells the truth: it
// says the list did not change only when it did not.
TEST_F(ProgramTest, AnImportShortOfMemoryToldTheTruth) {
#ifdef BESTITEM_UNDER_ASAN
    GTEST_SKIP() << "SKIPPED: the address sanitizer reserves more address space than any limit";
#endif
    constexpr int kRows = 300'000;
    std::string exportText;
    std::string marks = "Version=20191122\r\n";
    for (int row = 0; row < kRows; ++row) {
        const std::string name = "item" + std::to_string(row);
        exportText += std::to_string(row + 1) + ";" + name + ";x\r\n";
        marks += name + "=0,1,1,1\r\n";
    }
    load(exportText);
    const std::string path = dir.file("marks.ini");
    writeBytes(path, marks);
    enum Outcome { Refused = 0, Imported = 1, Lied = 2 };
    std::set<int> seen;
    // Sixteen limits, from 4 to 64 MiB above the current size, let memory run out at different
    // points of the import. Each runs in its own child, so the parent's table stays as loaded.
    for (int extraMegabytes = 4; extraMegabytes <= 64; extraMegabytes += 4) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlim_t limit = addressSpaceBytes() + (static_cast<rlim_t>(extraMegabytes) << 20);
            const rlimit bound{limit, limit};
            ::setrlimit(RLIMIT_AS, &bound);
            program.importPath(path);
            // "Unchanged" means the first and last rows still have no mark bits and there is no
            // step to undo.
            const bool unchanged = program.table().markBits(0) == 0 &&
                                   program.table().markBits(kRows - 1) == 0 && !program.canUndo();
            if (window.notices.size() != 1) {
                ::_exit(Lied);
            }
            const texts::Notice& notice = window.notices[0];
            // A notice saying the list did not change must be true. Any other notice must carry
            // the import-done title, with the list actually changed.
            if (notice.text.find("没有改变") != std::string::npos) {
                ::_exit(unchanged ? Refused : Lied);
            }
            ::_exit(notice.title == "导入完成：" && !unchanged ? Imported : Lied);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
        EXPECT_NE(WEXITSTATUS(status), Lied) << extraMegabytes << " MB more";
        seen.insert(WEXITSTATUS(status));
    }
    // Both outcomes must turn up, so the range of limits has to span the point where the import
    // starts to fit.
    EXPECT_TRUE(seen.count(Refused) == 1 && seen.count(Imported) == 1)
        << "the limits did not reach both outcomes";
}

}  // namespace
}  // namespace bestitem::testing
