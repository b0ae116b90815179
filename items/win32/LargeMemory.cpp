#include "items/LargeMemory.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace bestitem {
namespace {

// Below this the heap is cheaper than a fresh mapping.
constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

// A fresh block's pages come one fault each on first touch, which costs far
// more than the system filling them in one call: most on virtual machines and
// under Wine, which has no large pages. Locking a piece and unlocking it again
// has them filled; where locking is refused (Windows' small default working
// set) the pages come on first touch as before. Piece by piece, so that the
// locked total stays within a user's limit.
void fillIn(char* block, std::size_t bytes) {
    for (std::size_t done = 0; done < bytes; done += kLargeBlock) {
        const std::size_t piece = std::min(kLargeBlock, bytes - done);
        if (!::VirtualLock(block + done, piece)) {
            return;
        }
        ::VirtualUnlock(block + done, piece);
    }
}

}  // namespace

void* allocateLarge(std::size_t bytes) {
    if (bytes < kLargeBlock) {
        return std::malloc(bytes == 0 ? 1 : bytes);
    }
    void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block != nullptr) {
        fillIn(static_cast<char*>(block), bytes);
    }
    return block;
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
