/*
 * Reads a file into one block from allocateLarge, in chunks of at most a megabyte, either whole or
 * up to its first NUL. The first block holds at most one chunk and is swapped for a block of the
 * full length only once it is full, so a file that ends early never takes its full size in memory.
 * Bytes come from the platform's mapping when it offers one, otherwise from read(). A move or
 * takeMemory leaves the source empty, so its destructor frees nothing.
 */
#include "formats/FileBytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "items/LargeMemory.h"

namespace bestitem {
namespace {

// The first chunk is read into a small block, so that a huge file whose text
// ends early (a NUL near the start) never costs its full size in memory. Chunks
// are small enough that the look for a NUL finds each one still in the cache.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kChunk = std::size_t{1} << 20;

}  // namespace

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        // Frees this object's own block before taking the other's; the self check keeps a
        // self-move from freeing the very memory it would then keep.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

FileBytes::~FileBytes() {
    release();
}

LargeBlock FileBytes::takeMemory() {
    // The block gets the capacity, not the size, so the whole allocation is freed later; the size
    // is lost here, so callers must read size() first.
    LargeBlock block = LargeBlock::adopt(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    return block;
}

void FileBytes::release() {
    releaseLarge(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

FileBytes FileBytes::readWhole(const std::string& path, ReadOutcome* outcome,
                               const ReadProgress& progress, ReadProblem* problem) {
    return read(path, outcome, progress, problem, true);
}

FileBytes FileBytes::readIncludingNuls(const std::string& path, ReadOutcome* outcome,
                                       const ReadProgress& progress, ReadProblem* problem) {
    return read(path, outcome, progress, problem, false);
}

FileBytes FileBytes::read(const std::string& path, ReadOutcome* outcome,
                          const ReadProgress& progress, ReadProblem* problem, bool stopAtNul) {
    ReadOutcome ignored = ReadOutcome::Read;
    ReadOutcome& result = outcome != nullptr ? *outcome : ignored;
    // Set before any early return, so a failed open or read reports Unreadable; with a null
    // outcome it lands in a local.
    result = ReadOutcome::Unreadable;
    ReadOnlyFile file(path);
    if (!file.isOpen()) {
        if (problem != nullptr) {
            *problem = file.problem();
        }
        return {};
    }
    const std::uint64_t total = file.size();
    if (total > static_cast<std::uint64_t>(SIZE_MAX / 2)) {
        result = ReadOutcome::OutOfMemory;
        return {};
    }
    const auto length = static_cast<std::size_t>(total);

    FileBytes bytes;
    // On failure the old block stays owned by `bytes`, and returning {} frees it when `bytes` is
    // destroyed.
    auto grow = [&bytes](std::size_t capacity) {
        char* block = static_cast<char*>(allocateLarge(capacity));
        if (block == nullptr) {
            return false;
        }
        if (bytes.size_ > 0) {
            std::memcpy(block, bytes.data_, bytes.size_);
        }
        releaseLarge(bytes.data_, bytes.capacity_);
        bytes.data_ = block;
        bytes.capacity_ = capacity;
        return true;
    };
    if (length == 0) {
        result = ReadOutcome::Read;
        return bytes;
    }
    // For a 5 MiB file this allocates 1 MiB, then once that is full grow(5 MiB) allocates once
    // more: never more than two blocks.
    if (!grow(std::min(length, kFirstChunk))) {
        result = ReadOutcome::OutOfMemory;
        return {};
    }
    // Only the length taken at the start is read; a file that shrinks meanwhile
    // gives the bytes that were there.
    const std::span<const char> view = file.mapped(length);
    const auto readPiece = [&](char* into, std::size_t want) -> std::int64_t {
        if (view.empty()) {
            return file.read(into, want);
        }
        // The offset into the mapping is bytes.size_, so it relies on size_ counting exactly the
        // bytes copied so far.
        const std::size_t piece = std::min(want, view.size() - bytes.size_);
        std::memcpy(into, view.data() + bytes.size_, piece);
        return static_cast<std::int64_t>(piece);
    };
    while (bytes.size_ < length) {
        if (bytes.size_ == bytes.capacity_ && !grow(length)) {
            result = ReadOutcome::OutOfMemory;
            return {};
        }
        const std::size_t want = std::min(kChunk, bytes.capacity_ - bytes.size_);
        const std::int64_t got = readPiece(bytes.data_ + bytes.size_, want);
        if (got < 0) {
            if (problem != nullptr) {
                *problem = file.problem();
            }
            return {};
        }
        // The file ended before the length taken at the start; what was read so far counts as
        // Read.
        if (got == 0) {
            break;
        }
        const char* fresh = bytes.data_ + bytes.size_;
        if (const void* nul =
                stopAtNul ? std::memchr(fresh, '\0', static_cast<std::size_t>(got)) : nullptr) {
            // The NUL itself is left out of the size.
            bytes.size_ += static_cast<std::size_t>(static_cast<const char*>(nul) - fresh);
            break;
        }
        bytes.size_ += static_cast<std::size_t>(got);
        // Asked only after a chunk without a NUL; a stop returns nothing and frees the block.
        if (progress && !progress(bytes.size_, total)) {
            result = ReadOutcome::Stopped;
            return {};
        }
    }
    result = ReadOutcome::Read;
    return bytes;
}

}  // namespace bestitem
