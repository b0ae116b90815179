#pragma once

// bestitem-cli: the program's steps for a server's update script. A run drives
// a Program as the window would, its dialogs answering with the command line's
// paths, and tells what the program's notices say; so the file it writes is
// the one the window saves after the same steps.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Texts.h"
#include "formats/LocalDate.h"

namespace bestitem::cli {

enum ExitCode : int {
    kSuccess = 0,
    kInputFailed = 1,   // an input could not be read, or a rule file was refused
    kOutputFailed = 2,  // the output could not be written
    kUsageError = 64,
    kSummaryUnwritten = 74,  // all done, but standard output took not the summary line
};

struct CommandLine {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string exportPath;  // empty: none
    std::string marksPath;   // empty: none
    std::vector<std::string> rulesPaths;
    std::optional<LocalDate> date;  // none: today
    bool readLiterally = false;     // --read-as gbk
    std::string outPath;
};

// The line, or the usage error that refuses it.
struct ParsedCommandLine {
    CommandLine line;
    std::optional<texts::Notice> usageError;
};
// `arguments`: those after the program's name, paths as the platform's bytes
// (UTF-8 on Windows).
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments);

// "2019-11-22": a day of the calendar, years 1 to 9999.
std::optional<LocalDate> parseDate(const std::string& text);

// What a run prints, UTF-8 with lines ended by "\n", and how it ends.
struct Outcome {
    int exitCode = kSuccess;
    std::string output;  // standard output
    std::string errors;  // standard error
};

Outcome runCommandLine(const std::vector<std::string>& arguments,
                       const std::function<LocalDate()>& today = currentLocalDate);

}  // namespace bestitem::cli
