/*
 * Identifies a file by its device and inode numbers after following links, so two paths to the
 * same file give equal identities; an empty or missing path gives nothing.
 */
#include "formats/FileIdentity.h"

#include <sys/stat.h>

namespace bestitem {

std::optional<FileIdentity> fileIdentity(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace bestitem
