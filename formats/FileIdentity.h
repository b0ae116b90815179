#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bestitem {

// Which file a path leads to, whatever its spelling: links followed, "./" and
// ".." resolved, letter case as the file system takes it.
struct FileIdentity {
    std::uint64_t volume = 0;  // st_dev; the volume serial number on Windows
    std::uint64_t file = 0;    // st_ino; the file index on Windows
    bool operator==(const FileIdentity&) const = default;
};

// Nothing when no file or folder can be reached at the path.
std::optional<FileIdentity> fileIdentity(const std::string& path);

}  // namespace bestitem
