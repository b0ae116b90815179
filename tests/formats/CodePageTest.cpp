// GBK names decoded for display, and typed text encoded to meet them.
#include "formats/CodePage.h"

#include <gtest/gtest.h>

namespace bestitem {
namespace {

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

TEST(CodePage, BytesThatAreNoCharacterStillDecodeAroundThem) {
    // A lone lead byte at the end, and one before ASCII: the rest survives.
    const std::string shown = decodeGbk("ab\xB3");
    EXPECT_EQ(shown.substr(0, 2), "ab");
    EXPECT_GT(shown.size(), 2u);
    EXPECT_EQ(decodeGbk("\x81").empty(), false);
}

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
