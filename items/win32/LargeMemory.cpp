#include "items/LargeMemory.h"

#include <windows.h>

#include <cstdlib>

namespace bestitem {
namespace {

// Below this the heap is cheaper than a fresh mapping.
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeBlock) {
        return std::malloc(bytes == 0 ? 1 : bytes);
    }
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void releaseLarge(void* block, std::size_t bytes) {
    if (block == nullptr) {
        return;
    }
    if (bytes < kLargeBlock) {
        std::free(block);
    } else {
        ::VirtualFree(block, 0, MEM_RELEASE);
    }
}

}  // namespace bestitem
