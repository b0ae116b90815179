/*
 * Writes best-item text into one buffer allocated once. buildBestItemText first measures the whole
 * result, then copies the version line and, for each row, CR LF, the name and an eight-byte flags
 * suffix. Each suffix comes from a compile-time table of sixteen texts indexed by the row's mark
 * bits. startsLikeBestItemText checks a file's first bytes against the shape this writer produces.
 */
#include "formats/BestItemWriter.h"

#include <array>
#include <cstring>

namespace bestitem {
namespace {

constexpr std::size_t kFlagsSize = 8;  // "=1,0,1,0"

// Entry b holds "=" followed by bits 0 to 3 of b as digits joined by commas. So entry 5 (bits 0
// and 2) is "=1,0,1,0".
constexpr std::array<std::array<char, kFlagsSize>, 16> makeFlagTexts() {
    std::array<std::array<char, kFlagsSize>, 16> texts{};
    for (unsigned bits = 0; bits < 16; ++bits) {
        auto& text = texts[bits];
        text[0] = '=';
        for (unsigned column = 0; column < 4; ++column) {
            text[1 + 2 * column] = (bits >> column) & 1u ? '1' : '0';
            if (column < 3) {
                text[2 + 2 * column] = ',';
            }
        }
    }
    return texts;
}

constexpr auto kFlagTexts = makeFlagTexts();

}  // namespace

TextBytes versionLine(LocalDate date) {
    return concatenate(
        {"Version=", numberText(date.year), numberText(date.month), numberText(date.day)});
}

TextBytes buildBestItemText(const ItemTable& table, LocalDate date) {
    const TextBytes version = versionLine(date);
    const std::size_t rows = table.rowCount();
    // Each row adds two bytes for CR LF and eight for its suffix. Adding the names next makes the
    // size exact, so the copies below write every byte and never reallocate.
    std::size_t size = version.size() + rows * (2 + kFlagsSize);
    for (std::size_t row = 0; row < rows; ++row) {
        size += table.name(row).size();
    }
    TextBytes text(size, '\0');
    char* out = text.data();
    std::memcpy(out, version.data(), version.size());
    out += version.size();
    for (std::size_t row = 0; row < rows; ++row) {
        // Each row starts with its own CR LF, so the text never ends with a line break.
        const TextView name = table.name(row);
        *out++ = '\r';
        *out++ = '\n';
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        // markBits indexes a sixteen-entry table, so it must be below 16.
        std::memcpy(out, kFlagTexts[table.markBits(row)].data(), kFlagsSize);
        out += kFlagsSize;
    }
    return text;
}

bool startsLikeBestItemText(std::string_view firstBytes) {
    constexpr std::string_view kVersion = "Version=";
    if (!firstBytes.starts_with(kVersion)) {
        return false;
    }
    std::size_t end = kVersion.size();
    while (end < firstBytes.size() && firstBytes[end] >= '0' && firstBytes[end] <= '9') {
        ++end;
    }
    const std::string_view rest = firstBytes.substr(end);
    // The digits must be followed either by the end of the bytes or by CR LF. "Version=2020" and
    // "Version=2020\r\nx" pass; "Version=", "Version=20x" and "Version=2020\n" do not.
    return end > kVersion.size() && (rest.empty() || rest.starts_with("\r\n"));
}

}  // namespace bestitem
