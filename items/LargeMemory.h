#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace bestitem {

// Memory for big lists and file contents. Large blocks come straight from the
// operating system (on Linux with a hint for transparent huge pages: on virtual
// machines every first touch of a fresh small page costs far more than filling
// it, and a million-row load touches tens of megabytes at once).
void* allocateLarge(std::size_t bytes);  // nullptr when out of memory
void releaseLarge(void* block, std::size_t bytes);

template <class T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        void* block = allocateLarge(count * sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t count) noexcept {
        releaseLarge(block, count * sizeof(T));
    }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// A LargeAllocator whose resize() leaves new elements of trivial types as they
// are, for arrays that are written right after they grow: their pages are not
// written twice.
template <class T>
struct UninitialisedLargeAllocator : LargeAllocator<T> {
    UninitialisedLargeAllocator() = default;
    template <class U>
    UninitialisedLargeAllocator(const UninitialisedLargeAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A block of large memory and its one owner, which releases it.
class LargeBlock {
public:
    LargeBlock() = default;
    // Allocates; throws std::bad_alloc when out of memory.
    explicit LargeBlock(std::size_t bytes);
    // Takes over a block from allocateLarge of `bytes` bytes.
    static LargeBlock adopt(char* data, std::size_t bytes);
    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;
    ~LargeBlock() { releaseLarge(data_, size_); }

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

inline LargeBlock::LargeBlock(std::size_t bytes)
    : data_(static_cast<char*>(allocateLarge(bytes))), size_(bytes) {
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

inline LargeBlock LargeBlock::adopt(char* data, std::size_t bytes) {
    LargeBlock block;
    block.data_ = data;
    block.size_ = data == nullptr ? 0 : bytes;
    return block;
}

inline LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

inline LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        releaseLarge(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

}  // namespace bestitem
