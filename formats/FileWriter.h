#pragma once

// Error contract: writeTextFile never throws for a bad path or a failing disk; it
// names what went wrong and whether the file that was there before is still
// whole. Nothing is logged.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/TextBytes.h"

namespace bestitem {

enum class WriteFailure {
    None,
    NoSuchFolder,
    NameTooLong,  // a name in the path is longer than the file system takes
    NoPermission,
    DiskFull,
    ReadOnlyDisk,
    TargetIsFolder,
    NotRegularFile,  // a device, FIFO or socket: never written to
    InUse,           // another program holds the file open
    ReadOnlyFile,    // the file is marked read-only: never replaced
    Other,
};

struct WriteResult {
    bool ok = false;
    WriteFailure failure = WriteFailure::None;
    int platformCode = 0;        // errno or GetLastError() of the step that failed
    bool targetExisted = false;  // a file was at the path before the write
    bool targetTouched = false;  // that file was written to, so it may be damaged
};

// What an errno (posix) or GetLastError() (Windows) value means for a write.
WriteFailure writeFailureOf(int platformCode);

// Bytes written so far and the text's size.
using WriteProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Makes `text` the complete content of the file at `path`, atomically: the bytes
// go to a temporary file with a short fixed-form name in the same folder, are
// flushed and moved over the target, so an existing file is either replaced
// whole or left as it was. Symbolic links are followed, a dangling one to its
// destination. Only where the folder refuses new files but the target itself is
// writable is the target rewritten in place, and then only after its new length
// has been reserved on the disk. A missing folder is not created.
WriteResult writeTextFile(const std::string& path, TextView text,
                          const WriteProgress& progress = {});

// Removes the temporary files writeTextFile leaves when the program is killed
// before their rename, from the folder a write to `path` would use: only files
// of this user, with exactly the name such a write gives them, unchanged for
// `minAgeSeconds` and whose first bytes `writtenByUs` accepts. Links, folders
// and anything else are left alone. Failures are ignored.
void removeLeftoverTemporaries(const std::string& path, std::int64_t minAgeSeconds,
                               const std::function<bool(std::string_view firstBytes)>& writtenByUs);

}  // namespace bestitem
