#pragma once

#include <string>

namespace bestitem {

// The folder the program works in, where the save dialog first looks: the
// executable's own folder, as users of an unzipped program expect; but the
// user's home folder where that is a system folder for installed programs
// (/usr/bin, C:\Program Files) or takes no new files, so that nothing is ever
// saved among the system's programs.
std::string startFolder(const std::string& programFolder, bool programFolderTakesFiles,
                        const std::string& homeFolder);

}  // namespace bestitem
