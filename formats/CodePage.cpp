/*
 * Decodes GBK bytes to UTF-8 or UTF-16 through the shared loop decodeEach. Single bytes are
 * handled in the loop itself. Two-byte pairs are looked up in a PairTable built on the first pair
 * met. The table is filled from the system's reading via systemGbkPairs, plus private use
 * characters computed for the user-defined areas. appendUtf8 turns each unit into one to three
 * UTF-8 bytes, and utf8Of applies it to units that decodeGbkUtf16 already gave.
 */
#include "formats/CodePage.h"

#include <array>
#include <cstdint>
#include <memory>

namespace bestitem {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char16_t kEuro = 0x20AC;
constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
// Trails run from 0x40 to 0xFE, which is 191 slots per lead. The table keeps a slot for 0x7F even
// though isTrail rejects it.
constexpr int kTrails = kLastTrail - kFirstTrail + 1;

bool isLead(int byte) {
    return byte >= kFirstLead && byte <= kLastLead;
}

bool isTrail(int byte) {
    return byte >= kFirstTrail && byte <= kLastTrail && byte != 0x7F;
}

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The private use character of a pair in a user-defined area; 0 outside them.
char16_t userDefined(int lead, int trail) {
    // In this area each lead holds 94 trails in order. Lead 0xAB with trail 0xA2 gives 0xE000 + 94
    // + 1 = 0xE05F.
    if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) {
        return static_cast<char16_t>(0xE000 + (lead - 0xAA) * 94 + (trail - 0xA1));
    }
    // This area covers leads 0xF8 to 0xFE; lead 0xF8 with trail 0xA1 gives 0xE234.
    if (lead >= 0xF8 && trail >= 0xA1) {
        return static_cast<char16_t>(0xE234 + (lead - 0xF8) * 94 + (trail - 0xA1));
    }
    // Trails 0x40 to 0xA0 without 0x7F leave 96 columns per lead. Trail 0x80 is column 0x80 - 0x40
    // - 1 = 63.
    if (lead >= 0xA1 && lead <= 0xA7 && trail <= 0xA0) {
        const int column = trail - 0x40 - (trail > 0x7F ? 1 : 0);
        return static_cast<char16_t>(0xE4C6 + (lead - 0xA1) * 96 + column);
    }
    return 0;
}

// Every pair's character, 0 for a pair that is none; filled once, a row of
// pairs at a time, pair by pair where a row holds some that are no character.
class PairTable {
public:
    PairTable() {
        for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
            std::string row;
            for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
                // Only pairs outside the user-defined areas are put into the row, as
                // systemGbkPairs requires.
                if (isTrail(trail) && userDefined(lead, trail) == 0) {
                    row += static_cast<char>(lead);
                    row += static_cast<char>(trail);
                }
            }
            std::u16string units;
            // One call per row is tried first. Its result is used only when it gives exactly one
            // unit per pair, since otherwise units cannot be matched to their pairs.
            const bool whole = systemGbkPairs(row, units) && units.size() * 2 == row.size();
            for (std::size_t at = 0; at < row.size(); at += 2) {
                const int trail = static_cast<unsigned char>(row[at + 1]);
                char16_t unit = 0;
                if (whole) {
                    unit = units[at / 2];
                } else if (std::u16string one;
                           systemGbkPairs(row.substr(at, 2), one) && one.size() == 1) {
                    // A pair the system refuses, or reads as more than one unit, stays 0. A
                    // surrogate unit from either path is also stored as 0, so such pairs decode to
                    // U+FFFD.
                    unit = one[0];
                }
                set(lead, trail, isSurrogate(unit) ? 0 : unit);
            }
            // The user-defined areas are set after the system's values and were never asked of the
            // system.
            for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
                if (const char16_t unit = userDefined(lead, trail); unit != 0) {
                    set(lead, trail, unit);
                }
            }
        }
    }

    char16_t at(int lead, int trail) const {
        return units_[static_cast<std::size_t>((lead - kFirstLead) * kTrails + trail -
                                               kFirstTrail)];
    }

private:
    void set(int lead, int trail, char16_t unit) {
        units_[static_cast<std::size_t>((lead - kFirstLead) * kTrails + trail - kFirstTrail)] =
            unit;
    }

    // The array starts zeroed, so slots never set (the 0x7F trails) read as no character.
    std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrails> units_{};
};

const PairTable& pairTable() {
    // Built on the first call only, and C++ guarantees that this static is initialised once even
    // when several threads call.
    static const auto table = std::make_unique<PairTable>();
    return *table;
}

// Calls `take` with each character of the bytes, in order.
template <class Take>
void decodeEach(std::string_view gbk, Take take) {
    // The table is fetched only when the first pair is met, so text made only of single bytes
    // never builds it.
    const PairTable* table = nullptr;
    for (std::size_t at = 0; at < gbk.size(); ++at) {
        const int byte = static_cast<unsigned char>(gbk[at]);
        if (byte < 0x80) {
            take(static_cast<char16_t>(byte));
        } else if (byte == 0x80) {
            take(kEuro);
        } else if (!isLead(byte) || at + 1 == gbk.size() ||
                   !isTrail(static_cast<unsigned char>(gbk[at + 1]))) {
            // For example, lead 0x81 followed by 0x30 gives U+FFFD and then "0". A byte of 0xFF is
            // never a lead and also gives U+FFFD.
            take(kReplacement);  // the next byte, if any, is read on its own
        } else {
            if (table == nullptr) {
                table = &pairTable();
            }
            const char16_t unit = table->at(byte, static_cast<unsigned char>(gbk[at + 1]));
            // A pair that names nothing gives one U+FFFD for both bytes, and the index then skips
            // the trail.
            take(unit != 0 ? unit : kReplacement);
            ++at;
        }
    }
}

void appendUtf8(std::string& out, char16_t unit) {
    // decodeEach never yields a surrogate unit, so every unit is a whole character of at most
    // three UTF-8 bytes.
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

}  // namespace

std::string decodeGbk(std::string_view gbk) {
    std::string utf8;
    // This is an estimate: a pair becomes at most three UTF-8 bytes and an ASCII byte one.
    utf8.reserve(gbk.size() * 3 / 2);
    decodeEach(gbk, [&utf8](char16_t unit) { appendUtf8(utf8, unit); });
    return utf8;
}

std::string utf8Of(std::u16string_view decoded) {
    std::string utf8;
    // Three bytes per unit is the most appendUtf8 writes, so no reallocation happens.
    utf8.reserve(decoded.size() * 3);
    for (char16_t unit : decoded) {
        appendUtf8(utf8, unit);
    }
    return utf8;
}

std::u16string decodeGbkUtf16(std::string_view gbk) {
    std::u16string utf16;
    // Each unit comes from at least one byte, so gbk.size() units always suffice.
    utf16.reserve(gbk.size());
    decodeEach(gbk, [&utf16](char16_t unit) { utf16 += unit; });
    return utf16;
}

}  // namespace bestitem
