#include "exchange/LargeBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvex {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

struct Kept {
    void* mapping;
    std::size_t mappingSize;
    void* data;
    std::size_t size;
};

std::atomic<bool> keeping{false};

std::mutex& poolLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Kept>& pool() {
    static std::vector<Kept> kept;
    return kept;
}

// A block from the heap has no mapping size of its own.
void unmap(void* mapping, std::size_t mappingSize) {
#if defined(__linux__)
    if (mappingSize != 0) {
        munmap(mapping, mappingSize);
        return;
    }
#else
    (void)mappingSize;
#endif
    std::free(mapping);
}

} // namespace

void LargeBlock::keepReleased() {
    keeping = true;
}

bool LargeBlock::keepsReleased() {
    return keeping;
}

LargeBlock LargeBlock::take(std::size_t bytes) {
    bytes = std::max<std::size_t>(bytes, 1);
    {
        std::lock_guard<std::mutex> guard(poolLock());
        auto& kept = pool();
        // The smallest kept block that is large enough.
        auto best = kept.end();
        for (auto k = kept.begin(); k != kept.end(); ++k)
            if (k->size >= bytes && (best == kept.end() || k->size < best->size)) best = k;
        if (best != kept.end()) {
            const Kept found = *best;
            kept.erase(best);
            return LargeBlock(found.mapping, found.mappingSize, found.data, found.size);
        }
    }
    const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
#if defined(__linux__)
    // A program that keeps its memory takes its blocks from the heap, where what it has freed
    // (a recording's times, once its curves are made) is taken up again rather than fresh
    // pages; the heap's own large pages are the program's to set (glibc.malloc.hugetlb).
    if (keeping) {
        void* heap = std::malloc(size);
        if (!heap) return {};
        return LargeBlock(heap, 0, heap, size);
    }
    // One large page more, so that the block can start on a large page's boundary.
    const std::size_t mappingSize = size + kLargePage;
    void* mapping =
        mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return {};
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    void* data = reinterpret_cast<void*>((address + kLargePage - 1) / kLargePage * kLargePage);
    madvise(data, size, MADV_HUGEPAGE);
    return LargeBlock(mapping, mappingSize, data, size);
#else
    void* heap = std::malloc(size);
    if (!heap) return {};
    return LargeBlock(heap, 0, heap, size);
#endif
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
    if (!mapping_) return;
    if (keeping) {
        std::lock_guard<std::mutex> guard(poolLock());
        try {
            pool().push_back({mapping_, mappingSize_, data_, size_});
            mapping_ = data_ = nullptr;
            mappingSize_ = size_ = 0;
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    unmap(mapping_, mappingSize_);
    mapping_ = data_ = nullptr;
    mappingSize_ = size_ = 0;
}

} // namespace quorvex
