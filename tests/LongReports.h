#pragma once

#include <string>
#include <vector>

#include "app/MarksImport.h"
#include "app/Texts.h"

namespace bestitem::testing {

// Reports longer than any screen: an import with 2,000 names not in the list
// (and the whole list to copy), and a text of 80 lines.
inline std::vector<texts::Notice> longReports() {
    ImportResult result;
    for (int line = 0; line < 2000; ++line) {
        result.namesNotInList += "Name" + std::to_string(line);
        result.namesNotInList += '\0';
    }
    result.linesNotInList = 2000;
    result.linesUnreadable = 3;
    result.firstUnreadableLines = {1, 2, 3};
    return {texts::importReportNotice(result),
            {texts::NoticeKind::Information, "report",
             std::string(60, 'x') + std::string(80, '\n') + "end", "details"}};
}

}  // namespace bestitem::testing
