#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "formats/ConsoleOutput.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bestitem::cli::Outcome outcome = bestitem::cli::runCommandLine(arguments);
    bestitem::writeConsole(bestitem::ConsoleStream::Error, outcome.errors);
    // A script that reads the summary must not take a lost one for success.
    if (!bestitem::writeConsole(bestitem::ConsoleStream::Output, outcome.output) &&
        outcome.exitCode == bestitem::cli::kSuccess) {
        return bestitem::cli::kSummaryUnwritten;
    }
    return outcome.exitCode;
}
