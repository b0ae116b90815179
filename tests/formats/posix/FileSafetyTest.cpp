// The reader and the existence test against what a hostile or unlucky user can
// pick: FIFOs, devices, huge sparse files, wildcards everywhere.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "formats/DirectoryEntry.h"
#include "formats/FileBytes.h"
#include "tests/TempDir.h"

namespace bestitem {
namespace {

using testing::TempDir;
using testing::writeBytes;

// Bytes this process has read through read() and friends so far.
std::uint64_t bytesReadSoFar() {
    // rchar in /proc/self/io counts the bytes this process has read through read-like calls; the
    // function returns 0 if the line is not found.
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return 0;
}

// A FIFO with no writer, a bound Unix socket and /dev/zero must each come back at once as
// Unreadable and empty.
TEST(ReadWhole, AnythingButARegularFileReadsAsNothingAtOnce) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);  // no writer: opening it blocking would hang

    const std::string socketPath = dir.file("socket");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts the path short at the size of sun_path instead of overrunning it.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    for (const std::string& path : {fifo, socketPath, std::string("/dev/zero")}) {
        ReadOutcome outcome = ReadOutcome::Read;
        const FileBytes file = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Unreadable) << path;
        EXPECT_EQ(file.size(), 0u) << path;
    }
    ::close(listener);
}

TEST(ReadWhole, StopsAtTheFirstNulWithoutReadingTheRest) {
    TempDir dir;
    const std::string path = dir.file("sparse.txt");
    writeBytes(path, std::string("1;A;x\r\n\0", 8));
    // The file grows to 5 GiB, and everything after the first 8 bytes is an unwritten sparse tail.
    std::filesystem::resize_file(path, std::uint64_t{5} << 30);  // a 5 GB sparse tail

    const std::uint64_t before = bytesReadSoFar();
    ReadOutcome outcome = ReadOutcome::Unreadable;
    const FileBytes file = FileBytes::readWhole(path, &outcome);
    const std::uint64_t read = bytesReadSoFar() - before;
    EXPECT_EQ(outcome, ReadOutcome::Read);
    EXPECT_EQ(std::string(file.bytes().data(), file.size()), "1;A;x\r\n");
    // The rchar count must stay within 2 << 20 = 2,097,152 bytes, so the reader must not have gone
    // far past the NUL.
    EXPECT_LE(read, std::uint64_t{2} << 20) << "read " << read << " bytes";
}

TEST(DirectoryEntryExists, Table) {
    TempDir dir;
    writeBytes(dir.file("items.txt"), "x");
    writeBytes(dir.file("odd[1].txt"), "x");
    writeBytes(dir.file(".hidden"), "x");
    std::filesystem::create_directory(dir.file("a*b"));
    writeBytes(dir.file("a*b/inside.txt"), "x");
    // "*" and "?" match only in the last part of the path, while "[" and any wildcard in folder
    // parts are taken literally. A trailing "/", "/" on its own, "" and deep all-wildcard paths
    // give false.
    const std::pair<std::string, bool> cases[] = {
        {dir.file("items.txt"), true},
        {dir.folder(), true},
        {dir.folder() + "/", false},
        {dir.file("*.txt"), true},
        {dir.file("it?ms.txt"), true},
        {dir.file("*.ini"), false},
        {dir.file("odd[1].txt"), true},
        {dir.file("odd[1]*"), true},  // "[" is no wildcard
        {dir.file("odd[0-9]*"), false},
        {dir.file(".hid*"), true},
        {dir.file("a*b/inside.txt"), true},   // an existing name with "*" in it
        {dir.file("a?b/inside.txt"), false},  // wildcards in folder parts are literal
        {dir.file("*/inside.txt"), false},
        {dir.file("missing.txt"), false},
        {"", false},
        {"/", false},
        {"/*/*/*/*/*/*/*/x", false},
        {"/*/*/*/*/*/*/*/*", false},
    };
    for (const auto& [path, exists] : cases) {
        EXPECT_EQ(directoryEntryExists(path), exists) << path;
    }
}

}  // namespace
}  // namespace bestitem
