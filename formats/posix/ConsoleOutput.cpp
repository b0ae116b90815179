/*
 * Writes the bytes unchanged to standard output or standard error, looping over partial writes and
 * retrying on EINTR; any other error, or a write of zero bytes, gives false.
 */
#include "formats/ConsoleOutput.h"

#include <unistd.h>

#include <cerrno>

namespace bestitem {

bool writeConsole(ConsoleStream stream, std::string_view utf8) {
    const int descriptor = stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO;
    while (!utf8.empty()) {
        const ssize_t written = ::write(descriptor, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace bestitem
