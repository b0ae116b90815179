/*
 * Maps errno values to the few kinds of failure the program tells apart. Several codes share a
 * kind, as ENOTDIR and ELOOP both count as not found and EFBIG counts as a full disk, and any code
 * not listed, 0 included, is Other.
 */
#include "formats/OsError.h"

#include <cerrno>

namespace bestitem {

OsErrorKind osErrorKindOf(int platformCode) {
    switch (platformCode) {
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
            return OsErrorKind::NotFound;
        case ENAMETOOLONG:
            return OsErrorKind::NameTooLong;
        case EACCES:
        case EPERM:
            return OsErrorKind::NoPermission;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return OsErrorKind::DiskFull;
        case EROFS:
            return OsErrorKind::ReadOnlyDisk;
        case EISDIR:
            return OsErrorKind::Folder;
        case ETXTBSY:
            return OsErrorKind::InUse;
        default:
            return OsErrorKind::Other;
    }
}

}  // namespace bestitem
