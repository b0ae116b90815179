// One reading of GetLastError() values for reads and writes alike.
#include <windows.h>

#include <gtest/gtest.h>

#include "formats/FileBytes.h"
#include "formats/FileWriter.h"
#include "formats/OsError.h"

namespace bestitem {
namespace {

// Each GetLastError code goes through three mappings, and each row fixes all three for that code.
// The four not-found codes mean NoSuchFolder to a write. Disk-full and write-protect codes carry
// no reading meaning, so a read reports them as Other. A code outside the named ones, shown by
// ERROR_GEN_FAILURE, is Other everywhere.
TEST(OsError, EachLastErrorValueMeansOneThingToReadsAndWrites) {
    struct Case {
        DWORD code;
        OsErrorKind kind;
        ReadFailure read;
        WriteFailure write;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, OsErrorKind::NotFound, ReadFailure::NotFound,
         WriteFailure::NoSuchFolder},
        {ERROR_PATH_NOT_FOUND, OsErrorKind::NotFound, ReadFailure::NotFound,
         WriteFailure::NoSuchFolder},
        {ERROR_INVALID_NAME, OsErrorKind::NotFound, ReadFailure::NotFound,
         WriteFailure::NoSuchFolder},
        {ERROR_BAD_NETPATH, OsErrorKind::NotFound, ReadFailure::NotFound,
         WriteFailure::NoSuchFolder},
        {ERROR_FILENAME_EXCED_RANGE, OsErrorKind::NameTooLong, ReadFailure::NameTooLong,
         WriteFailure::NameTooLong},
        {ERROR_ACCESS_DENIED, OsErrorKind::NoPermission, ReadFailure::NoPermission,
         WriteFailure::NoPermission},
        {ERROR_DISK_FULL, OsErrorKind::DiskFull, ReadFailure::Other, WriteFailure::DiskFull},
        {ERROR_HANDLE_DISK_FULL, OsErrorKind::DiskFull, ReadFailure::Other, WriteFailure::DiskFull},
        {ERROR_WRITE_PROTECT, OsErrorKind::ReadOnlyDisk, ReadFailure::Other,
         WriteFailure::ReadOnlyDisk},
        {ERROR_SHARING_VIOLATION, OsErrorKind::InUse, ReadFailure::InUse, WriteFailure::InUse},
        {ERROR_LOCK_VIOLATION, OsErrorKind::InUse, ReadFailure::InUse, WriteFailure::InUse},
        {ERROR_USER_MAPPED_FILE, OsErrorKind::InUse, ReadFailure::InUse, WriteFailure::InUse},
        {ERROR_GEN_FAILURE, OsErrorKind::Other, ReadFailure::Other, WriteFailure::Other},
    };
    for (const Case& c : cases) {
        // The code number appears in the message of any failing check for this row.
        SCOPED_TRACE(c.code);
        // The mappings take an int, so the DWORD code is cast before each call.
        const int code = static_cast<int>(c.code);
        EXPECT_EQ(osErrorKindOf(code), c.kind);
        EXPECT_EQ(readFailureOf(code), c.read);
        EXPECT_EQ(writeFailureOf(code), c.write);
    }
}

}  // namespace
}  // namespace bestitem
