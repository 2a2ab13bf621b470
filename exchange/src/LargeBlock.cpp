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

void unmap(void* mapping, std::size_t mappingSize) {
#if defined(__linux__)
    munmap(mapping, mappingSize);
#else
    (void)mappingSize;
    std::free(mapping);
#endif
}

} // namespace

void LargeBlock::keepReleased() {
    keeping = true;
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
    void* mapping = std::malloc(size);
    if (!mapping) return {};
    return LargeBlock(mapping, size, mapping, size);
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
