/*
 * Turns an operating-system error code into a read failure or a write failure. Both functions
 * first sort the code with osErrorKindOf and then map that kind onto their own enum, so reads and
 * writes share one classification.
 */
#include "formats/OsError.h"

#include "formats/FileBytes.h"
#include "formats/FileWriter.h"

namespace bestitem {

ReadFailure readFailureOf(int platformCode) {
    switch (osErrorKindOf(platformCode)) {
        case OsErrorKind::NotFound:
            return ReadFailure::NotFound;
        case OsErrorKind::NameTooLong:
            return ReadFailure::NameTooLong;
        case OsErrorKind::NoPermission:
            return ReadFailure::NoPermission;
        case OsErrorKind::Folder:
            return ReadFailure::Folder;
        case OsErrorKind::InUse:
            return ReadFailure::InUse;
        // A read has no disk-full or read-only-disk failure, so these kinds become
        // ReadFailure::Other.
        case OsErrorKind::DiskFull:
        case OsErrorKind::ReadOnlyDisk:
        case OsErrorKind::Other:
            break;
    }
    // Reached by the kinds broken out above and by any value outside the enum, since the switch
    // has no default.
    return ReadFailure::Other;
}

WriteFailure writeFailureOf(int platformCode) {
    switch (osErrorKindOf(platformCode)) {
        case OsErrorKind::NotFound:
            // A write reports NotFound as NoSuchFolder, because writeTextFile never creates a
            // missing folder.
            return WriteFailure::NoSuchFolder;
        case OsErrorKind::NameTooLong:
            return WriteFailure::NameTooLong;
        case OsErrorKind::NoPermission:
            return WriteFailure::NoPermission;
        case OsErrorKind::DiskFull:
            return WriteFailure::DiskFull;
        case OsErrorKind::ReadOnlyDisk:
            return WriteFailure::ReadOnlyDisk;
        case OsErrorKind::Folder:
            return WriteFailure::TargetIsFolder;
        case OsErrorKind::InUse:
            return WriteFailure::InUse;
        case OsErrorKind::Other:
            break;
    }
    return WriteFailure::Other;
}

}  // namespace bestitem
