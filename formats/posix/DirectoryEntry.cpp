/*
 * Answers whether a path names an existing entry and whether a folder takes new files. The literal
 * name is tried first with lstat, so a dangling link still counts; only when that fails and the
 * last part holds "*" or "?" are the folder's entries matched against it as a pattern.
 */
#include "formats/DirectoryEntry.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bestitem {
namespace {

// "*" and "?" are the only wildcards; "[" and "\" stand for themselves.
std::string fnmatchPattern(const std::string& wildcards) {
    std::string pattern;
    for (char c : wildcards) {
        // fnmatch reads "[" as a bracket set and "\" as an escape, so both are escaped: "a[1]*"
        // becomes "a\[1]*", leaving "*" and "?" as the only special characters.
        if (c == '[' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

}  // namespace

bool directoryEntryExists(const std::string& path) {
    // A trailing slash names a folder, which never counts as an entry here.
    if (path.empty() || path.back() == '/') {
        return false;
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        return true;  // also for names with wildcard characters in them
    }
    const std::size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.find_first_of("*?") == std::string::npos) {
        return false;
    }
    // "/x" searches "/", "x" searches the current folder ".".
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) {
        return false;
    }
    const std::string pattern = fnmatchPattern(last);
    bool found = false;
    while (const dirent* entry = ::readdir(entries)) {
        if (::fnmatch(pattern.c_str(), entry->d_name, 0) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(entries);
    return found;
}

bool folderTakesNewFiles(const std::string& folder) {
    // Creating an entry needs both write and search permission on the folder; access checks them
    // for the real user id.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace bestitem
