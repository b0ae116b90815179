/*
 * Writes UTF-8 text to standard output or standard error, turning each \n into \r\n first. On a
 * console handle the text is widened and written with WriteConsoleW in pieces of at most
 * kConsolePiece UTF-16 units. On any other handle, such as a pipe or a redirected file, the UTF-8
 * bytes go out unchanged through WriteFile.
 */
#include "formats/ConsoleOutput.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "formats/win32/WideText.h"

namespace bestitem {
namespace {

// Consoles of older Windows refuse large writes: the text goes in pieces.
constexpr std::size_t kConsolePiece = 8192;

// Counts pieces in UTF-16 units and fails when WriteConsoleW fails or accepts nothing.
bool writeToConsole(HANDLE console, const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t piece = std::min(kConsolePiece, text.size() - at);
        // A surrogate pair stays whole.
        if (at + piece < text.size() && IS_HIGH_SURROGATE(text[at + piece - 1])) {
            --piece;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(piece), &written,
                             nullptr) ||
            written == 0) {
            return false;
        }
        // The console may take less than the piece, so the position moves by what was written; a
        // zero count already returned, so the loop cannot spin.
        at += written;
    }
    return true;
}

bool writeToFile(HANDLE file, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // At most 1 MiB goes to each WriteFile call, which keeps the count within a DWORD.
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + at, piece, &written, nullptr) || written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace

bool writeConsole(ConsoleStream stream, std::string_view utf8) {
    const HANDLE handle =
        ::GetStdHandle(stream == ConsoleStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::string text;
    // Reserves about one extra byte per 16 for the inserted \r characters.
    text.reserve(utf8.size() + utf8.size() / 16);
    for (char c : utf8) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console handle, which is what picks the wide path.
    if (::GetConsoleMode(handle, &mode)) {
        return writeToConsole(handle, widen(text));
    }
    return writeToFile(handle, text);
}

}  // namespace bestitem
