#pragma once

// What an operating-system error means, told once per platform and shared by
// reads and writes, so that the same error is never named two ways.

namespace bestitem {

enum class OsErrorKind {
    Other,
    NotFound,     // the file or a folder on its path is missing
    NameTooLong,  // a name in the path is longer than the file system takes
    NoPermission,
    DiskFull,
    ReadOnlyDisk,
    Folder,  // a folder where a file was meant
    InUse,   // another program holds the file
};

// An errno value (posix) or a GetLastError() value (Windows).
OsErrorKind osErrorKindOf(int platformCode);

}  // namespace bestitem
