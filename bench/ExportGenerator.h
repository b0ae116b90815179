#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "items/ItemTable.h"

namespace bestitem::bench {

// Two GBK characters that every `kFragmentEvery`-th name of generateExport
// holds in its middle, for finding.
inline constexpr char kFragment[] = "\xC1\xFA\xBD\xA3";
inline constexpr std::size_t kFragmentEvery = 100;

// A GBK item export of `records` records of 24 ";"-fields, about 100 bytes each,
// every name four two-byte characters (8 bytes). Deterministic.
inline std::string generateExport(std::size_t records) {
    std::string text;
    text.reserve(records * 110);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (std::size_t i = 1; i <= records; ++i) {
        text += std::to_string(i);
        text += ';';
        for (int c = 0; c < 4; ++c) {
            const std::uint64_t r = next();
            if (i % kFragmentEvery == 0 && (c == 1 || c == 2)) {
                text.append(kFragment + (c - 1) * 2, 2);
                continue;
            }
            text += static_cast<char>(0xB0 + r % 40);
            text += static_cast<char>(0xA1 + (r >> 8) % 94);
        }
        for (int field = 0; field < 22; ++field) {
            text += ';';
            text += std::to_string(next() % (field % 3 == 0 ? 10000 : 100));
        }
        text += "\r\n";
    }
    return text;
}

// A best-item file for a table: nine tenths of its names, shuffled, with flags
// at random, and as many again as a tenth of names the table does not hold.
inline std::string generateBestItemFile(const ItemTable& table) {
    std::vector<std::string_view> names;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        names.push_back(table.name(row));
    }
    std::mt19937_64 random(42);
    std::shuffle(names.begin(), names.end(), random);
    names.resize(names.size() * 9 / 10);
    std::string text = "Version=20191122";
    for (std::string_view name : names) {
        const auto flags = random();
        text += "\r\n";
        text += name;
        for (int k = 0; k < 4; ++k) {
            text += k == 0 ? '=' : ',';
            text += (flags >> k) & 1 ? '1' : '0';
        }
    }
    for (std::size_t extra = 0; extra < table.rowCount() / 10; ++extra) {
        text += "\r\nnot-in-the-table-" + std::to_string(extra) + "=1,1,1,1";
    }
    return text;
}

}  // namespace bestitem::bench
