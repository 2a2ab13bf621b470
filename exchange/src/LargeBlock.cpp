/*
 * Hands out memory blocks rounded up to whole 2 MiB large pages. On Linux, unless fromHeap has
 * been called, each block is an anonymous mapping one large page bigger than needed. The block
 * starts at the first large-page boundary inside that mapping. Otherwise the block comes from
 * malloc. A block owns what backs it: a move hands that over and leaves the source empty, and
 * release picks munmap or free by whether a mapping size was kept.
 */
#include "exchange/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvex {

namespace {

// 2 MiB, the size every block is rounded up to and aligned on.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

// Read on every take, so blocks taken before fromHeap keep their mapping; release decides by each
// block's own mapping size.
std::atomic<bool> heap{false};

} // namespace

void LargeBlock::fromHeap() {
    heap = true;
}

bool LargeBlock::fromHeapNow() {
    return heap;
}

LargeBlock LargeBlock::take(std::size_t bytes) {
    bytes = std::max<std::size_t>(bytes, 1);
    // Round up to whole large pages: 0 or 1 byte gives 2 MiB, 3 MiB gives 4 MiB.
    const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
#if defined(__linux__)
    if (!heap) {
        // One large page more, so that the block can start on a large page's boundary.
        const std::size_t mappingSize = size + kLargePage;
        void* mapping =
            mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping gives an empty block, as a failed malloc does below.
        if (mapping == MAP_FAILED) return {};
        const auto address = reinterpret_cast<std::uintptr_t>(mapping);
        // The first large-page boundary at or after the mapping's start; the extra page keeps all
        // `size` bytes inside the mapping.
        void* data = reinterpret_cast<void*>((address + kLargePage - 1) / kLargePage * kLargePage);
        madvise(data, size, MADV_HUGEPAGE);
        return LargeBlock(mapping, mappingSize, data, size);
    }
#endif
    void* data = std::malloc(size);
    if (!data) return {};
    // A mapping size of zero marks a malloc block for release.
    return LargeBlock(data, 0, data, size);
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)),
      data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
    if (this != &other) {
        release();
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void LargeBlock::release() {
    // An empty or moved-from block has nothing to give back.
    if (!mapping_) return;
#if defined(__linux__)
    if (mappingSize_ != 0)
        munmap(mapping_, mappingSize_);
    else
#endif
        std::free(mapping_);
    mapping_ = data_ = nullptr;
    mappingSize_ = size_ = 0;
}

} // namespace quorvex
