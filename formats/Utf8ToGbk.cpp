#include "formats/Utf8ToGbk.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "formats/CodePage.h"

#if defined(__SSE2__) || defined(_M_X64)
#define BESTITEM_UTF8_SSE2 1
#include <emmintrin.h>
#endif

namespace bestitem {
namespace {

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

// GBK bytes by code point of the basic plane, as they stand in memory (lead
// first), so that a character is one two-byte store; 0: none.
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
                    std::memcpy(&codes_[code], pair, 2);
                }
            }
        }
    }
    const std::uint16_t* codes() const { return codes_.get(); }

private:
    std::unique_ptr<std::uint16_t[]> codes_;
};

const GbkTable& gbkTable() {
    static const GbkTable table;
    return table;
}

constexpr std::size_t kChunk = 32;

bool continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// The well-formed sequence at `at`: its length, 0 when there is none, and its
// code point.
inline __attribute__((always_inline)) std::size_t decodeSequence(const unsigned char* at,
                                                                 std::size_t left, char32_t& code) {
    const unsigned char lead = at[0];
    if (lead >= 0xE0 && lead <= 0xEF) {  // first: every Chinese character
        if (left < 3 ||
            !continuation(at[1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) ||
            !continuation(at[2])) {
            return 0;
        }
        code = (char32_t{lead} & 0x0F) << 12 | (char32_t{at[1]} & 0x3F) << 6 | (at[2] & 0x3F);
        return 3;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !continuation(at[1])) {
            return 0;
        }
        code = (char32_t{lead} & 0x1F) << 6 | (at[1] & 0x3F);
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 ||
            !continuation(at[1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) ||
            !continuation(at[2]) || !continuation(at[3])) {
            return 0;
        }
        code = 0x10000;  // beyond the basic plane, where GBK holds nothing
        return 4;
    }
    return 0;
}

// Bit k: byte k of the 32 at `at` needs a look of its own (above 0x7F, or an
// LF that grows). The bytes are left in `chunk` for the copy.
struct Chunk {
#if BESTITEM_UTF8_SSE2
    __m128i low, high;
#else
    unsigned char bytes[kChunk];
#endif
};

inline __attribute__((always_inline)) std::uint32_t specialBytes(const unsigned char* at,
                                                                 bool lineFeeds, Chunk& chunk) {
#if BESTITEM_UTF8_SSE2
    chunk.low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    chunk.high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    std::uint32_t mask = static_cast<std::uint32_t>(_mm_movemask_epi8(chunk.low)) |
                         static_cast<std::uint32_t>(_mm_movemask_epi8(chunk.high)) << 16;
    if (lineFeeds) {
        const __m128i lineFeed = _mm_set1_epi8('\n');
        mask |= static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk.low, lineFeed))) |
                static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk.high, lineFeed)))
                    << 16;
    }
    return mask;
#else
    std::memcpy(chunk.bytes, at, kChunk);
    std::uint32_t mask = 0;
    for (std::size_t k = 0; k < kChunk; ++k) {
        mask |= std::uint32_t{at[k] >= 0x80 || (lineFeeds && at[k] == '\n')} << k;
    }
    return mask;
#endif
}

inline __attribute__((always_inline)) void storeChunk(char* out, const Chunk& chunk) {
#if BESTITEM_UTF8_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk.low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), chunk.high);
#else
    std::memcpy(out, chunk.bytes, kChunk);
#endif
}

// The three-byte sequence at `at` (at least three bytes left) as its code
// point; false when it is not well-formed: a byte that does not continue, an
// overlong form or a surrogate.
inline __attribute__((always_inline)) bool decodeThree(const unsigned char* at, char32_t& code) {
    code = (char32_t{at[0]} & 0x0F) << 12 | (char32_t{at[1]} & 0x3F) << 6 | (at[2] & 0x3F);
    return ((at[1] & 0xC0) == 0x80) & ((at[2] & 0xC0) == 0x80) & (code >= 0x800) &
           ((code & 0xF800) != 0xD800);
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    while (at < end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        char32_t code;
        const std::size_t length = decodeSequence(at, static_cast<std::size_t>(end - at), code);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

namespace {

// In place (`out` at the text, at most as far as `at`) a chunk may be stored
// whole only where it lands on bytes already read.
template <bool InPlace, bool LineFeedsToCrLf>
Utf8Conversion convert(std::string_view utf8, char* out) {
    Utf8Conversion result;
    const auto* const begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* at = begin;
    const auto* const end = at + utf8.size();
    const char* const outBegin = out;
    const std::uint16_t* codes = nullptr;  // the table, looked up at the first character
    bool longSequence = false;
    const auto stop = [&] {
        result.wellFormed = false;
        result.longSequence = longSequence;
        result.end = out;
        return result;
    };
    while (at < end) {
        // The plain bytes between two special ones go 32 at a time.
        if (static_cast<std::size_t>(end - at) >= kChunk) {
            Chunk chunk;
            const std::uint32_t mask = specialBytes(at, LineFeedsToCrLf, chunk);
            if (mask == 0) {
                storeChunk(out, chunk);
                at += kChunk;
                out += kChunk;
                continue;
            }
            const int plain = __builtin_ctz(mask);
            if (!InPlace || reinterpret_cast<const char*>(at) - out >= static_cast<long>(kChunk)) {
                storeChunk(out, chunk);
            } else {
                std::memmove(out, at, static_cast<std::size_t>(plain));
            }
            at += plain;
            out += plain;
        }
        if (*at < 0x80) {
            if (LineFeedsToCrLf && *at == '\n') {
                *out++ = '\r';
            }
            *out++ = static_cast<char>(*at++);
            continue;
        }
        if (codes == nullptr) {
            codes = gbkTable().codes();
        }
        // A run of characters above 0x7F, Chinese ones first.
        do {
            char32_t code = 0;
            std::size_t length = 3;
            if ((*at & 0xF0) == 0xE0 && end - at >= 3) {
                if (!decodeThree(at, code)) {
                    return stop();
                }
                longSequence = true;
            } else {
                length = decodeSequence(at, static_cast<std::size_t>(end - at), code);
                if (length == 0) {
                    return stop();
                }
                longSequence = longSequence || length > 2;
            }
            const std::uint16_t gbk = code < 0x10000 ? codes[code] : 0;
            if (gbk != 0) [[likely]] {
                std::memcpy(out, &gbk, 2);
                out += 2;
            } else {
                result.replacements.push_back(
                    {static_cast<std::size_t>(at - begin), static_cast<std::size_t>(out - outBegin),
                     std::string(reinterpret_cast<const char*>(at), length)});
                *out++ = '?';
            }
            at += length;
        } while (at < end && *at >= 0x80);
    }
    result.longSequence = longSequence;
    result.end = out;
    return result;
}

}  // namespace

Utf8Conversion convertUtf8ToGbk(std::string_view utf8, char* out, bool lineFeedsToCrLf) {
    return lineFeedsToCrLf ? convert<false, true>(utf8, out) : convert<false, false>(utf8, out);
}

Utf8Conversion convertUtf8ToGbkInPlace(std::string_view utf8, char* out) {
    return convert<true, false>(utf8, out);
}

}  // namespace bestitem
