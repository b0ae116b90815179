/*
 * Sorts a Windows error code into the few kinds the rest of the program reports: missing paths,
 * overlong names, denied access, full disks, write-protected media and files held by others. Any
 * code not listed is Other.
 */
#include "formats/OsError.h"

#include <windows.h>

namespace bestitem {

OsErrorKind osErrorKindOf(int platformCode) {
    // The int is cast back to DWORD, so codes that callers stored as int compare correctly.
    switch (static_cast<DWORD>(platformCode)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return OsErrorKind::NotFound;
        case ERROR_FILENAME_EXCED_RANGE:
            return OsErrorKind::NameTooLong;
        case ERROR_ACCESS_DENIED:
            return OsErrorKind::NoPermission;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return OsErrorKind::DiskFull;
        case ERROR_WRITE_PROTECT:
            return OsErrorKind::ReadOnlyDisk;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return OsErrorKind::InUse;
        default:
            return OsErrorKind::Other;
    }
}

}  // namespace bestitem
