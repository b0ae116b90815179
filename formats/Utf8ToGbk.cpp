#include "formats/Utf8ToGbk.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "formats/CodePage.h"

namespace bestitem {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The code point of one well-formed UTF-8 text holding a single character, or 0.
char32_t singleCodePoint(std::string_view utf8) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    if (utf8.size() == 2 && byte(0) >= 0xC0 && byte(0) < 0xE0) {
        return (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
    }
    if (utf8.size() == 3 && byte(0) >= 0xE0 && byte(0) < 0xF0) {
        return (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 |
               (byte(2) & 0x3F);
    }
    return 0;
}

// GBK bytes (lead << 8 | trail) by code point of the basic plane; 0: none.
class GbkTable {
public:
    GbkTable() : codes_(std::make_unique<std::uint16_t[]>(0x10000)) {
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) {
                    continue;
                }
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char32_t code = singleCodePoint(decodeGbk(std::string_view(pair, 2)));
                if (code >= 0x80 && code != 0xFFFD && codes_[code] == 0) {
                    codes_[code] = static_cast<std::uint16_t>(lead << 8 | trail);
                }
            }
        }
    }
    std::uint16_t operator[](char32_t code) const { return code < 0x10000 ? codes_[code] : 0; }

private:
    std::unique_ptr<std::uint16_t[]> codes_;
};

const GbkTable& gbkTable() {
    static const GbkTable table;
    return table;
}

// Length of the well-formed sequence at `at`, 0 when there is none.
std::size_t sequenceLength(const unsigned char* at, std::size_t left) {
    const unsigned char lead = at[0];
    const auto continues = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return k < left && at[k] >= low && at[k] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continues(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return continues(1, low, high) && continues(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        // Exports are mostly ASCII: eight bytes at a time while they are.
        if (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if ((word & kHighBits) == 0) {
                at += 8;
                continue;
            }
        }
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = sequenceLength(at, static_cast<std::size_t>(end - at));
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

char* convertUtf8ToGbk(std::string_view utf8, char* out, std::size_t& replaced) {
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = at + utf8.size();
    const GbkTable* table = nullptr;
    while (at < end) {
        if (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if ((word & kHighBits) == 0) {
                std::memcpy(out, at, 8);
                at += 8;
                out += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            *out++ = static_cast<char>(lead);
            ++at;
            continue;
        }
        char32_t code;
        if (lead < 0xE0) {
            code = (char32_t{lead} & 0x1F) << 6 | (at[1] & 0x3F);
            at += 2;
        } else if (lead < 0xF0) {
            code = (char32_t{lead} & 0x0F) << 12 | (char32_t{at[1]} & 0x3F) << 6 | (at[2] & 0x3F);
            at += 3;
        } else {
            code = 0x10000;  // beyond the basic plane: GBK holds none
            at += 4;
        }
        if (table == nullptr) {
            table = &gbkTable();
        }
        const std::uint16_t gbk = (*table)[code];
        if (gbk == 0) {
            *out++ = '?';
            ++replaced;
        } else {
            *out++ = static_cast<char>(gbk >> 8);
            *out++ = static_cast<char>(gbk & 0xFF);
        }
    }
    return out;
}

}  // namespace bestitem
