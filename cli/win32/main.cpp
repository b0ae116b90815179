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
    bestitem::writeConsole(bestitem::ConsoleStream::Output, outcome.output);
    return outcome.exitCode;
}
