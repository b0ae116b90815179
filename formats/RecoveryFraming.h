#pragma once

// How the recovery files are framed: little-endian fields, and records that
// carry their length and a CRC-32 of their bytes, so that one cut short by a
// crash is told from a whole one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/RecoveryFormat.h"

namespace bestitem::recovery {

inline constexpr std::size_t kRecordHeaderSize = 8 + 4;  // payload length, payload CRC

template <class Bytes>
class ByteWriter {
public:
    explicit ByteWriter(Bytes& out) : out_(out) {}
    void u8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void u32(std::uint32_t value) { fixed(value, 4); }
    void u64(std::uint64_t value) { fixed(value, 8); }
    void i64(std::int64_t value) { fixed(static_cast<std::uint64_t>(value), 8); }
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<char>(value | 0x80));
            value >>= 7;
        }
        out_.push_back(static_cast<char>(value));
    }
    void text(std::string_view text) {
        varint(text.size());
        out_.append(text);
    }

private:
    void fixed(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out_.push_back(static_cast<char>(value >> (8 * i)));
        }
    }
    Bytes& out_;
};

// Reads fields off the front of some bytes; once a field runs past the end,
// every later read gives zero and ok() stays false.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : rest_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return rest_.size(); }

    std::uint8_t u8() { return static_cast<std::uint8_t>(fixed(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(fixed(4)); }
    std::uint64_t u64() { return fixed(8); }
    std::int64_t i64() { return static_cast<std::int64_t>(fixed(8)); }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!need(1)) {
                return 0;
            }
            const auto byte = static_cast<std::uint8_t>(rest_.front());
            rest_.remove_prefix(1);
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        ok_ = false;
        return 0;
    }
    std::string_view bytes(std::uint64_t count) {
        if (!need(count)) {
            return {};
        }
        const std::string_view taken = rest_.substr(0, static_cast<std::size_t>(count));
        rest_.remove_prefix(static_cast<std::size_t>(count));
        return taken;
    }
    std::string_view text() { return bytes(varint()); }
    // A 0 or 1 byte.
    bool flag() {
        const std::uint8_t value = u8();
        ok_ = ok_ && value <= 1;
        return value == 1;
    }

private:
    bool need(std::uint64_t count) {
        ok_ = ok_ && count <= rest_.size();
        return ok_;
    }
    std::uint64_t fixed(int count) {
        if (!need(static_cast<std::uint64_t>(count))) {
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(rest_[i])) << (8 * i);
        }
        rest_.remove_prefix(static_cast<std::size_t>(count));
        return value;
    }

    std::string_view rest_;
    bool ok_ = true;
};

// Appends the CRC of the bytes so far.
void writeCrc(std::string& bytes);
// Whether the last four bytes are the CRC of the ones before them.
bool crcHolds(std::string_view bytes);

// A record with room for its header, which sealRecord() fills in.
template <class Bytes = std::string>
Bytes startRecord() {
    return Bytes(kRecordHeaderSize, '\0');
}

enum class RecordRead { Whole, End, Torn, Damaged };

// The next record of `rest`. A record that runs past the end, or the last one
// whose bytes do not match its CRC, was cut short while it was written.
RecordRead nextRecord(std::string_view& rest, std::string_view& payload);

}  // namespace bestitem::recovery
