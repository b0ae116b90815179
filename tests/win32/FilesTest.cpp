// The Windows file layer, run under Wine: the existence test, reading shared
// with readers only, the atomic write, and Chinese paths.
#include <windows.h>

#include <gtest/gtest.h>

#include "formats/DirectoryEntry.h"
#include "formats/FileBytes.h"
#include "formats/FileIdentity.h"
#include "formats/FileWriter.h"
#include "formats/RecoveryFiles.h"
#include "formats/win32/WideText.h"
#include "tests/TempDir.h"

namespace bestitem {
namespace {

using testing::entriesIn;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Each row pairs a path with what directoryEntryExists must answer. A trailing backslash makes
// even the existing "sub" folder answer false. A wildcard in the last part matches as a directory
// search would: "*.txt" and "物?.txt" find the files and "*.ini" finds nothing. The empty path and
// the bare drive root both answer false.
TEST(Win32DirectoryEntryExists, Table) {
    TempDir dir;
    writeBytes(dir.file("items.txt"), "x");
    writeBytes(dir.file("物品.txt"), "x");
    // Made with the wide call so "sub" is a real folder, and the folder rows test a directory
    // rather than a file.
    CreateDirectoryW(widen(dir.file("sub")).c_str(), nullptr);
    const std::pair<std::string, bool> cases[] = {
        {dir.file("items.txt"), true},
        {dir.file("物品.txt"), true},
        {dir.file("sub"), true},
        {dir.file("sub") + "\\", false},
        {dir.folder() + "\\", false},
        {dir.file("*.txt"), true},
        {dir.file("物?.txt"), true},
        {dir.file("*.ini"), false},
        {dir.file("s*b\\x.txt"), false},  // wildcards in folder parts do not match
        {dir.file("missing.txt"), false},
        {"C:\\", false},
        {"C:\\windows", true},
        {"", false},
    };
    for (const auto& [path, exists] : cases) {
        // The path is streamed into the failure message so a failing row names itself.
        EXPECT_EQ(directoryEntryExists(path), exists) << path;
    }
}

// A writer sharing both read and write still makes readWhole report Unreadable with zero bytes.
// Once that writer is closed, the same path reads in full. A folder passed as a file is Unreadable
// too.
TEST(Win32ReadWhole, AFileOpenForWritingElsewhereReadsAsNothing) {
    TempDir dir;
    const std::string path = dir.file("export.txt");
    writeBytes(path, "1;A;x\r\n");
    {
        // This handle itself admits readers and writers. The refusal must therefore come from
        // readWhole's own open, whose share mode does not allow a writer that is already there.
        const HANDLE writer =
            CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(writer, INVALID_HANDLE_VALUE);
        // Preset to Read, so Unreadable below proves that readWhole wrote the outcome.
        ReadOutcome outcome = ReadOutcome::Read;
        const FileBytes held = FileBytes::readWhole(path, &outcome);
        EXPECT_EQ(outcome, ReadOutcome::Unreadable);
        EXPECT_EQ(held.size(), 0u);
        CloseHandle(writer);
    }
    // With the writer closed, the bytes come back exactly as written, CRLF included.
    const FileBytes free = FileBytes::readWhole(path);
    EXPECT_EQ(std::string(free.bytes().data(), free.size()), "1;A;x\r\n");

    ReadOutcome outcome = ReadOutcome::Read;
    // A folder gives no bytes and the Unreadable outcome, not an empty Read.
    FileBytes::readWhole(dir.folder(), &outcome);
    EXPECT_EQ(outcome, ReadOutcome::Unreadable);
}

// Each write replaces the whole file and reports whether a target was already there. Every failing
// target below must leave the earlier content and the folder's entry count unchanged.
TEST(Win32WriteTextFile, ReplacesWholeAndKeepsTheOldFileOnFailure) {
    TempDir dir;
    const std::string path = dir.file("bestitem.ini");
    // Non-ASCII bytes after a CRLF check that the text goes to disk byte for byte, with no
    // conversion of encoding or line ends.
    const std::string gbk = "Version=20191122\r\n\xB3\xA4\xBD\xA3=1,1,1,1";
    // The first write creates the file, so targetExisted is false. The second write replaces it
    // and reports true.
    WriteResult result = writeTextFile(path, "old");
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.targetExisted);
    result = writeTextFile(path, gbk);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.targetExisted);
    EXPECT_EQ(readBytes(path), gbk);
    EXPECT_EQ(entriesIn(dir.path()), 1u);  // no temporary file left behind

    // A folder with a file-like name supplies the TargetIsFolder row.
    CreateDirectoryW(widen(dir.file("folder.ini")).c_str(), nullptr);
    // Each target must fail with its own reason: a missing parent folder, a folder where the file
    // would go (by name, or by a trailing backslash), the NUL device name, and a single name of
    // 300 characters.
    const std::pair<std::string, WriteFailure> failures[] = {
        {dir.file("no such folder\\bestitem.ini"), WriteFailure::NoSuchFolder},
        {dir.file("folder.ini"), WriteFailure::TargetIsFolder},
        {dir.folder() + "\\", WriteFailure::TargetIsFolder},
        {dir.file("NUL"), WriteFailure::NotRegularFile},
        {dir.file(std::string(300, 'n') + ".ini"), WriteFailure::NameTooLong},
    };
    for (const auto& [target, failure] : failures) {
        result = writeTextFile(target, "Version=1");
        EXPECT_FALSE(result.ok) << target;
        EXPECT_EQ(result.failure, failure) << target;
    }
    // After all those failures the old content is still there. The two entries are bestitem.ini
    // and the folder.ini folder, so no failed attempt left a temporary file behind.
    EXPECT_EQ(readBytes(path), gbk);
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// A target another program holds open, or one marked read-only: refused with
// the reason, the old bytes kept.
TEST(Win32WriteTextFile, HeldAndReadOnlyTargetsAreRefusedWithTheirReason) {
    TempDir dir;
    const std::string held = dir.file("held.ini");
    writeBytes(held, "old");
    // Opened with FILE_SHARE_READ only, so while it is open any other open for writing or deleting
    // fails with a sharing violation.
    const HANDLE other = CreateFileW(widen(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // The handle is closed right after the write, before the checks, so a failed expectation does
    // not leave the file locked.
    WriteResult result = writeTextFile(held, "new");
    CloseHandle(other);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, WriteFailure::InUse);
    EXPECT_TRUE(result.targetExisted);
    // Together with the old bytes read back below, this shows that a refused write left the target
    // as it was.
    EXPECT_FALSE(result.targetTouched);
    EXPECT_EQ(readBytes(held), "old");

    const std::string readOnly = dir.file("read-only.ini");
    writeBytes(readOnly, "old");
    // The read-only attribute alone, with no other program holding the file, must give
    // ReadOnlyFile.
    ASSERT_TRUE(SetFileAttributesW(widen(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    result = writeTextFile(readOnly, "new");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, WriteFailure::ReadOnlyFile);
    EXPECT_EQ(readBytes(readOnly), "old");
    // The attribute is cleared so that the temporary folder can delete the file at the end.
    SetFileAttributesW(widen(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Two entries: held.ini and read-only.ini.
    EXPECT_EQ(entriesIn(dir.path()), 2u);  // no temporary file left behind
}

// readWhole fills a ReadProblem with the reason a path could not be read. The writer handle stays
// open through the whole loop and supplies the InUse row.
TEST(Win32ReadWhole, ReasonsForFilesThatCannotBeRead) {
    TempDir dir;
    const std::string held = dir.file("held.txt");
    writeBytes(held, "1;A;x");
    const HANDLE writer =
        CreateFileW(widen(held).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const std::pair<std::string, ReadFailure> cases[] = {
        {held, ReadFailure::InUse},
        {dir.folder(), ReadFailure::Folder},
        {dir.file("missing.txt"), ReadFailure::NotFound},
        {dir.file(std::string(300, 'n') + ".txt"), ReadFailure::NameTooLong},
    };
    for (const auto& [path, failure] : cases) {
        ReadProblem problem;
        // No outcome pointer and an empty progress callback are passed; only the problem
        // out-parameter is asked for.
        FileBytes::readWhole(path, nullptr, {}, &problem);
        EXPECT_EQ(problem.failure, failure) << path;
    }
    CloseHandle(writer);
}

// Exports on a fixed drive are copied out of a mapping: every size, with and
// without a NUL, reads as the same bytes as from pieces.
TEST(Win32ReadWhole, MappedFilesReadAsTheirBytes) {
    TempDir dir;
    // One piece is 1 MiB. Going by the report count checked below, the progress callback is called
    // once for each piece or part of a piece.
    constexpr std::size_t kPiece = std::size_t{1} << 20;
    // Three whole pieces and 5 bytes more, so the last piece is partial: 3 × 1048576 + 5 = 3145733
    // bytes, which gives four reports.
    std::string pieces(3 * kPiece + 5, 'x');
    // A stride of 4093 does not divide 1 MiB (256 × 4093 = 1047808, leaving 768). The letters
    // therefore land at a different offset in each piece, so a piece copied to the wrong place
    // shows up.
    for (std::size_t at = 0; at < pieces.size(); at += 4093) {
        pieces[at] = static_cast<char>('a' + at % 26);  // a copy from a wrong offset shows
    }
    // The NUL sits halfway into the second piece. readWhole must stop there, while
    // readIncludingNuls keeps the NUL and the "tail" after it.
    const std::string nulAfterAPiece = pieces.substr(0, kPiece + kPiece / 2) + '\0' + "tail";
    const std::pair<std::string, std::string> cases[] = {
        {"empty.txt", ""},
        {"small.txt", "1;A;x\r\n"},
        {"pieces.txt", pieces},
        {"zero-after-a-piece.txt", nulAfterAPiece},  // "nul.txt" would name the device
        {"zero-first.txt", std::string("\0rest", 5)},
    };
    for (const auto& [name, content] : cases) {
        writeBytes(dir.file(name), content);
        // The expected readWhole result is the bytes before the first NUL. When there is no NUL,
        // find returns npos and substr keeps the whole content.
        const std::string beforeNul = content.substr(0, content.find('\0'));
        const std::string path = dir.file(name);
        // Preset to Unreadable, so Read below proves that success was reported.
        ReadOutcome outcome = ReadOutcome::Unreadable;
        std::size_t reports = 0;
        // The callback's two arguments are ignored; it counts each call and returns true so the
        // read goes on.
        const FileBytes whole = FileBytes::readWhole(path, &outcome, [&](auto, auto) {
            ++reports;
            return true;
        });
        EXPECT_EQ(outcome, ReadOutcome::Read) << name;
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of content.
        EXPECT_TRUE(std::string(whole.bytes().data(), whole.size()) == beforeNul) << name;
        // The piece count is checked only when no NUL cut the read short.
        if (beforeNul.size() == content.size()) {
            // The count is the content size rounded up to whole pieces: 0 for the empty file, 1
            // for the small one, 4 for the 3 MiB + 5 file.
            EXPECT_EQ(reports, (content.size() + kPiece - 1) / kPiece) << name;  // one a piece
        }
        // readIncludingNuls returns every byte, NULs and what follows them included.
        const FileBytes all = FileBytes::readIncludingNuls(path);
        EXPECT_TRUE(std::string(all.bytes().data(), all.size()) == content) << name;
    }
}

// While a load runs, no other program writes the file; once it is done, one may.
TEST(Win32ReadWhole, NoWriterDuringTheLoad) {
    TempDir dir;
    const std::string path = dir.file("export.txt");
    // 3 << 20 bytes is exactly three pieces, so the callback runs three times.
    const std::string content(3 << 20, 'x');
    writeBytes(path, content);
    // Tries the same open as an outside writer, sharing read and write. A failure to open means
    // some other handle, here readWhole's, does not admit writers.
    const auto writerRefused = [&] {
        const HANDLE writer =
            CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (writer == INVALID_HANDLE_VALUE) {
            return true;
        }
        CloseHandle(writer);
        return false;
    };
    std::vector<bool> refusedDuring;
    // Each probe runs inside the progress callback, while readWhole still holds the file.
    const FileBytes read = FileBytes::readWhole(path, nullptr, [&](auto, auto) {
        refusedDuring.push_back(writerRefused());
        return true;
    });
    EXPECT_EQ(refusedDuring, std::vector<bool>(3, true));
    EXPECT_TRUE(std::string(read.bytes().data(), read.size()) == content);
    // After readWhole returns, its handle is gone and a writer opens again.
    EXPECT_FALSE(writerRefused());
}

// A file is the same whatever the path's spelling: letter case, "." and "..".
TEST(Win32FileIdentity, TheFileNotTheSpelling) {
    // items.txt must keep one identity under any spelling of its path.
    TempDir dir;
    // Both files hold the same bytes, so the identity cannot be taken from their content.
    writeBytes(dir.file("items.txt"), "1;A;x");
    writeBytes(dir.file("other.txt"), "1;A;x");
    const std::optional<FileIdentity> items = fileIdentity(dir.file("items.txt"));
    ASSERT_TRUE(items);
    EXPECT_EQ(fileIdentity(dir.file("ITEMS.TXT")), items);
    EXPECT_EQ(fileIdentity(dir.folder() + "\\.\\items.txt"), items);
    // Climbs out with "/.." and back in by the temporary folder's own name, using forward slashes.
    EXPECT_EQ(fileIdentity(dir.folder() + "/../" + dir.path().filename().string() + "/items.txt"),
              items);
    // A different file with equal content still has a different identity.
    EXPECT_NE(fileIdentity(dir.file("other.txt")), items);
    // A path to nothing gives an empty optional, not an identity.
    EXPECT_FALSE(fileIdentity(dir.file("missing.txt")));
}

TEST(Win32WriteTextFile, ChinesePathsAreWrittenAndReadBack) {
    TempDir dir;
    CreateDirectoryW(widen(dir.file("客户端")).c_str(), nullptr);
    // Both the folder and the file have non-ASCII names, given as narrow text and converted by
    // widen inside each call.
    const std::string path = dir.file("客户端\\极品文件.ini");
    ASSERT_TRUE(writeTextFile(path, "Version=202015").ok);
    EXPECT_TRUE(directoryEntryExists(path));
    const FileBytes read = FileBytes::readWhole(path);
    EXPECT_EQ(std::string(read.bytes().data(), read.size()), "Version=202015");
    // Converting to wide text and back gives the same narrow text.
    EXPECT_EQ(narrow(widen("极品")), "极品");
}

TEST(Win32ExtendedPath, LongPathsGetThePrefixShortOnesStay) {
    const std::wstring long250(250, L'a');
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:\\short\\bestitem.ini", L"C:\\short\\bestitem.ini"},
        {L"C:\\x\\NUL", L"C:\\x\\NUL"},
        {L"C:\\" + long250, L"\\\\?\\C:\\" + long250},
        {L"C:/dir/../" + long250, L"\\\\?\\C:\\" + long250},  // as Windows would parse it
        {L"\\\\server\\share\\" + long250, L"\\\\?\\UNC\\server\\share\\" + long250},
        {L"\\\\?\\C:\\" + long250, L"\\\\?\\C:\\" + long250},
        {L"\\\\?\\UNC\\server\\share\\" + long250, L"\\\\?\\UNC\\server\\share\\" + long250},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(extendedPath(path), expected) << narrow(path);
    }
}

// A path of 300 characters, folders made by the program, through every call.
TEST(Win32LongPaths, AFileUnderA300CharacterPathIsWrittenFoundAndRead) {
    TempDir dir;
    std::string folder = dir.folder();
    // Each level is 40 copies of the next letter followed by two CJK characters. Levels are added
    // until the narrow string is 280 long; the wide length is checked separately below.
    for (char part = 'a'; folder.size() < 280; ++part) {
        folder += "\\" + std::string(40, part) + "物品";
    }
    // createFolder has to make every missing level of the deep path, not only the last one.
    ASSERT_TRUE(createFolder(folder));
    EXPECT_TRUE(folderTakesNewFiles(folder));
    const std::string path = folder + "\\bestitem.ini";
    // At least 300 UTF-16 units, past MAX_PATH, so every call below must handle long paths.
    ASSERT_GE(widen(path).size(), 300u);
    const std::string gbk = "Version=20191122\r\n\xB3\xA4\xBD\xA3=1,1,1,1";
    // The first write creates the file and the second replaces it, so the replace path is
    // exercised at this depth too.
    ASSERT_TRUE(writeTextFile(path, "old").ok);
    const WriteResult replaced = writeTextFile(path, gbk);
    EXPECT_TRUE(replaced.ok);
    EXPECT_TRUE(replaced.targetExisted);
    EXPECT_TRUE(directoryEntryExists(path));
    const FileBytes read = FileBytes::readWhole(path);
    EXPECT_EQ(std::string(read.bytes().data(), read.size()), gbk);
    // The file is removed through the same long path, and the existence check then answers false.
    EXPECT_TRUE(removeFile(path));
    EXPECT_FALSE(directoryEntryExists(path));
    // Gone before the temporary folder is, which may not take long paths.
    for (std::wstring part = widePath(folder); part.size() > widen(dir.folder()).size() + 4;
         part.resize(part.find_last_of(L'\\'))) {
        // RemoveDirectoryW removes only empty folders, so the deepest one has to go first.
        RemoveDirectoryW(part.c_str());
    }
}

}  // namespace
}  // namespace bestitem
