// GBK names decoded for display, and typed text encoded to meet them.
#include "formats/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bestitem {
namespace {

// Each pair must round-trip: decoding the GBK bytes gives the UTF-8 text, and encoding that text
// gives the same bytes back.
TEST(CodePage, DecodesGbkAndEncodesWhatGbkHolds) {
    const std::pair<const char*, const char*> pairs[] = {
        {"", ""},
        {"Sword", "Sword"},
        {"\xB3\xA4\xBD\xA3", "长剑"},
        {"\xA1\xCC", "√"},
        {"a\xB6\xDC\xC5\xC6;b", "a盾牌;b"},
    };
    for (const auto& [gbk, utf8] : pairs) {
        EXPECT_EQ(decodeGbk(gbk), utf8) << utf8;
        EXPECT_EQ(encodeGbk(utf8), std::optional<std::string>(gbk)) << utf8;
    }
}

// One decoder for every text the program shows: its UTF-8 (tips, notices) and
// its UTF-16 (list cells) hold the same characters, on every platform.
TEST(CodePage, EveryByteDecodesOneWayAndTheRestSurvivesBytesThatAreNoCharacter) {
    // Bytes that form no GBK character decode to U+FFFD. A byte that cannot follow a lead byte is
    // not swallowed: the lead alone becomes U+FFFD and the next byte is decoded anew. So a digit,
    // DEL, '?' or a following pair all survive.
    const struct {
        const char* name;
        std::string gbk;
        std::string utf8;
    } cases[] = {
        {"the euro sign",
         "a\x80"
         "b",
         "a€b"},
        {"a pair", "\xB0\xA1", "啊"},
        {"the first user-defined area", "\xAA\xA1\xAF\xFE", "\uE000\uE233"},
        {"the second user-defined area", "\xF8\xA1\xFE\xFE", "\uE234\uE4C5"},
        {"the third user-defined area", "\xA1\x40\xA1\x80\xA7\xA0", "\uE4C6\uE505\uE765"},
        {"a lone lead byte at the end", "ab\xB3", "ab\uFFFD"},
        {"a lead byte alone", "\x81", "\uFFFD"},
        {"a lead byte before a digit",
         "\xB3"
         "1",
         "\uFFFD1"},
        {"a lead byte before DEL", "\xB3\x7F", "\uFFFD\x7F"},
        {"a lead byte before 0xFF", "\xB3\xFF", "\uFFFD\uFFFD"},
        {"a lead byte before another pair", "\xB3\x3F\xB0\xA1", "\uFFFD?啊"},
        {"0xFF",
         "\xFF"
         "a",
         "\uFFFDa"},
        {"a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& expected = c.utf8;
        EXPECT_EQ(decodeGbk(c.gbk), expected);
        // The UTF-16 decoding must hold no surrogate unit, so every decoded character lies in the
        // Basic Multilingual Plane. Converting it to UTF-8 must match decodeGbk exactly.
        const std::u16string utf16 = decodeGbkUtf16(c.gbk);
        EXPECT_TRUE(std::none_of(utf16.begin(), utf16.end(),
                                 [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }));
        EXPECT_EQ(utf8Of(utf16), expected);
    }
}

// encodeGbk yields nullopt both for characters GBK lacks and for input that is not well-formed
// UTF-8, including a sequence cut off at the end.
TEST(CodePage, TextGbkCannotHoldIsRefused) {
    const char* refused[] = {"\xF0\x9F\x98\x80",  // an emoji
                             "\xE0\xB8\x81",      // Thai
                             "\xFF\xFE",          // not UTF-8
                             "a\xC3"};            // cut UTF-8
    for (const char* text : refused) {
        EXPECT_EQ(encodeGbk(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace bestitem
