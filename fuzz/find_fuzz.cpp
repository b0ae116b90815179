// The name matcher against a slow reference: characters as the code page has
// them, a table of every prefix of the pattern against every prefix of the name;
// and the search of all names at once, on every vector path, against the names
// one by one; and whole-text matching against the table alone. Half the inputs take their bytes from a few, so that matches
// are common.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/NameMatcher.h"
#include "app/NameSearch.h"
#include "formats/VectorPath.h"

using namespace bestitem;

namespace {

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length =
            static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string folded(std::string character) {
    if (character.size() == 1 && character[0] >= 'A' && character[0] <= 'Z') {
        character[0] = static_cast<char>(character[0] - 'A' + 'a');
    }
    return character;
}

bool wholeMatch(const std::vector<std::string>& pattern, const std::vector<std::string>& name) {
    // matched[i][j]: the first i pattern characters match the first j name characters.
    std::vector<std::vector<bool>> matched(pattern.size() + 1,
                                           std::vector<bool>(name.size() + 1, false));
    matched[0][0] = true;
    for (std::size_t i = 1; i <= pattern.size(); ++i) {
        const std::string& p = pattern[i - 1];
        for (std::size_t j = 0; j <= name.size(); ++j) {
            if (p == "*") {
                matched[i][j] = matched[i - 1][j] || (j > 0 && matched[i][j - 1]);
            } else if (j > 0) {
                matched[i][j] =
                    matched[i - 1][j - 1] && (p == "?" || folded(p) == folded(name[j - 1]));
            }
        }
    }
    return matched[pattern.size()][name.size()];
}

std::string denseBytes(std::string bytes) {
    static constexpr char kAlphabet[] = {'1', '2', '\xB3', '\xA4', '\xC1', '\xB3', '?'};
    for (char& byte : bytes) {
        byte = kAlphabet[static_cast<unsigned char>(byte) % sizeof(kAlphabet)];
    }
    return bytes;
}

bool reference(const std::string& patternText, const std::string& nameText) {
    std::vector<std::string> pattern = characters(patternText);
    const std::vector<std::string> name = characters(nameText);
    if (pattern.empty()) {
        return false;
    }
    bool wildcards = false;
    for (const std::string& character : pattern) {
        wildcards = wildcards || character == "*" || character == "?";
    }
    if (!wildcards) {
        pattern.insert(pattern.begin(), "*");
        pattern.push_back("*");
    }
    return wholeMatch(pattern, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool dense = input.ConsumeBool();
    auto text = [&](std::size_t length) {
        const std::string raw = input.ConsumeRandomLengthString(length);
        return dense ? denseBytes(raw) : raw;
    };
    const std::string pattern = text(12);
    const NameMatcher matcher(pattern);
    const NameMatcher whole(pattern, NameMatcher::Mode::Whole);
    // Names enough for the vector steps: each one against the reference, and
    // all at once against each one alone.
    ItemTable table;
    LargeVector<std::size_t> expected;
    for (std::size_t row = 0; input.remaining_bytes() > 0 && row < 64; ++row) {
        const std::string name = text(40);
        const bool matches = matcher.matches(name);
        if (matches != reference(pattern, name) ||
            whole.matches(name) != wholeMatch(characters(pattern), characters(name))) {
            std::abort();
        }
        table.appendRow(std::to_string(row + 1), name);
        if (matches) {
            expected.push_back(row);
        }
    }
    for (VectorPath path : availableVectorPaths()) {
        if (rowsMatchingOn(path, table, matcher) != expected) {
            std::abort();
        }
    }
    return 0;
}
