#pragma once

#include <string>

namespace bestitem {

// True when a directory entry exists at `path`: a file, or a folder named
// without a trailing separator. "*" and "?" in the last component match as
// wildcards; the folder parts are taken literally, so the test never walks the
// disk. False for the empty path, a path ending in a separator and a root.
bool directoryEntryExists(const std::string& path);

// Whether a new file can be made in the folder by this user.
bool folderTakesNewFiles(const std::string& folder);

}  // namespace bestitem
