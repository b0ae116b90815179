// A shortage of memory is a message, never an abort: a child process with a
// limit on its address space loads an export of twenty million empty records.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/app/ProgramFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BESTITEM_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BESTITEM_UNDER_ASAN 1
#endif

namespace bestitem::testing {
namespace {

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
        const rlim_t limit = addressSpaceBytes() + (160 << 20);
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_AS, &bound);
        program.loadPath(path);
        const bool told = window.notices.size() == 1 && window.notices[0].title == "载入失败：" &&
                          window.notices[0].text.find(path) != std::string::npos;
        const bool unchanged = program.table().rowCount() == 1 && window.appended.size() == 1;
        ::_exit(told && unchanged ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace bestitem::testing
