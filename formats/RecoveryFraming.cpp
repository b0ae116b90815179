/*
 * Computes CRC-32 from a table built at compile time, appends and checks trailing CRCs, and reads
 * and seals records laid out as a 12-byte header (u64 payload length, u32 payload CRC) followed by
 * the payload. nextRecord moves the caller's view past each record it takes, and a CRC mismatch
 * counts as a torn write only on the last record.
 */
#include "formats/RecoveryFraming.h"

#include <algorithm>
#include <array>

namespace bestitem::recovery {
namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            // Reflected CRC-32 polynomial, the same one zlib uses.
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();
}  // namespace

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        c = kCrcTable[(c ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

void writeCrc(std::string& bytes) {
    ByteWriter(bytes).u32(crc32(bytes));
}

// Whether the last four bytes are the CRC of the ones before them.
bool crcHolds(std::string_view bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    ByteReader stored(bytes.substr(bytes.size() - 4));
    return stored.u32() == crc32(bytes.substr(0, bytes.size() - 4));
}

RecordRead nextRecord(std::string_view& rest, std::string_view& payload) {
    if (rest.empty()) {
        return RecordRead::End;
    }
    ByteReader header(rest);
    const std::uint64_t length = header.u64();
    const std::uint32_t crc = header.u32();
    // ok() proves at least 12 bytes were there, so the subtraction after || cannot wrap.
    if (!header.ok() || length > rest.size() - kRecordHeaderSize) {
        return RecordRead::Torn;
    }
    payload = rest.substr(kRecordHeaderSize, static_cast<std::size_t>(length));
    rest.remove_prefix(kRecordHeaderSize + static_cast<std::size_t>(length));
    if (crc32(payload) != crc) {
        // Only a bad last record can be a crash mid-write; a bad one with records after it is
        // damage.
        return rest.empty() ? RecordRead::Torn : RecordRead::Damaged;
    }
    return RecordRead::Whole;
}

template <class Bytes>
void sealRecord(Bytes& record) {
    const std::string_view payload =
        std::string_view(record.data(), record.size()).substr(kRecordHeaderSize);
    std::string header;
    ByteWriter out(header);
    out.u64(payload.size());
    out.u32(crc32(payload));
    // Overwrites the 12 placeholder bytes that startRecord() reserved.
    std::copy(header.begin(), header.end(), record.begin());
}
template void sealRecord(std::string& record);
template void sealRecord(RecordBytes& record);

}  // namespace bestitem::recovery
