#pragma once

#include <string_view>

namespace bestitem {

enum class ConsoleStream { Output, Error };

// Writes UTF-8 text whose lines end in "\n" to the process's standard output or
// standard error, all of it. On Windows the lines end in CR LF, and a console
// takes the text as UTF-16, so that Chinese shows whatever its code page; a
// redirected stream takes the UTF-8 bytes. False when not all could be written.
bool writeConsole(ConsoleStream stream, std::string_view utf8);

}  // namespace bestitem
