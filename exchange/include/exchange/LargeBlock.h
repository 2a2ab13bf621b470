#pragma once

#include <cstddef>

namespace quorvex {

// A block of memory of some megabytes: a recording's numbers read ahead, a figure's picture.
// Each page the system hands out for the first time it clears, and on a virtual machine that
// cost as much per megabyte as painting a figure into it. A program that reads a recording
// and then paints its figures lives for seconds and has memory it is done with by then: there
// blocks come from the heap (fromHeap) and go back to it, where the program's next
// allocations take them up again, already cleared. Otherwise a block is mapped for itself, in
// large pages where the system has them, and goes back to the system when its owner is done.
class LargeBlock {
public:
    LargeBlock() = default;
    // At least bytes; empty (data() null) when the memory cannot be had.
    static LargeBlock take(std::size_t bytes);
    // From now on blocks come from the heap, for the rest of the process.
    static void fromHeap();
    static bool fromHeapNow();

    LargeBlock(LargeBlock&& other) noexcept;
    LargeBlock& operator=(LargeBlock&& other) noexcept;
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;
    ~LargeBlock() { release(); }

    void* data() const { return data_; }
    std::size_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }
    void release();

private:
    // A block from the heap has no mapping size.
    LargeBlock(void* mapping, std::size_t mappingSize, void* data, std::size_t size)
        : mapping_(mapping), mappingSize_(mappingSize), data_(data), size_(size) {}

    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace quorvex
