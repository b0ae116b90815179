#include "app/StartFolder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace bestitem {
namespace {

// Prefixes of folders that hold installed programs, compared without regard to
// case and with either separator.
constexpr std::array<std::string_view, 5> kSystemFolders = {"/usr/", "/bin/", "/sbin/",
                                                            ":/program files", ":/windows/"};

std::string normalised(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path + "/";
}

bool isSystemFolder(const std::string& folder) {
    const std::string path = normalised(folder);
    return std::any_of(kSystemFolders.begin(), kSystemFolders.end(), [&](std::string_view prefix) {
        // "C:/Program Files/..." has its prefix after the drive letter.
        const std::size_t at = prefix.front() == ':' ? 1 : 0;
        return path.compare(at, prefix.size(), prefix) == 0;
    });
}

}  // namespace

std::string startFolder(const std::string& programFolder, bool programFolderTakesFiles,
                        const std::string& homeFolder) {
    if (homeFolder.empty() || (programFolderTakesFiles && !isSystemFolder(programFolder))) {
        return programFolder;
    }
    return homeFolder;
}

}  // namespace bestitem
