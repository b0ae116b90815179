#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "formats/ConsoleOutput.h"
#include "formats/win32/WideText.h"

// The arguments as Windows gives them, UTF-16: paths in any language, whatever
// the system's code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int index = 1; index < argc; ++index) {
        arguments.push_back(bestitem::narrow(argv[index]));
    }
    const bestitem::cli::Outcome outcome = bestitem::cli::runCommandLine(arguments);
    bestitem::writeConsole(bestitem::ConsoleStream::Error, outcome.errors);
    // A script that reads the summary must not take a lost one for success.
    if (!bestitem::writeConsole(bestitem::ConsoleStream::Output, outcome.output) &&
        outcome.exitCode == bestitem::cli::kSuccess) {
        return bestitem::cli::kSummaryUnwritten;
    }
    return outcome.exitCode;
}
