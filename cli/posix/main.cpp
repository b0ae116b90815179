#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "formats/ConsoleOutput.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bestitem::cli::Outcome outcome = bestitem::cli::runCommandLine(arguments);
    bestitem::writeConsole(bestitem::ConsoleStream::Error, outcome.errors);
    bestitem::writeConsole(bestitem::ConsoleStream::Output, outcome.output);
    return outcome.exitCode;
}
