#pragma once

#include <cstddef>

namespace quorvex {

// A block of memory of some megabytes: a recording's numbers read ahead, a figure's picture.
// Taken in large pages where the system has them. Each page the system hands out for the
// first time it clears, and on a virtual machine that cost as much per megabyte as painting
// a figure into it: so a program that reads a recording and then paints its figures can keep
// the blocks it is done with (keepReleased) and take them up again, already cleared and
// mapped; its blocks then come from the heap, where what it has freed is taken up too.
// Otherwise a block is mapped for itself and goes back to the system when its owner is done
// with it.
class LargeBlock {
public:
    LargeBlock() = default;
    // At least bytes; empty (data() null) when the memory cannot be had.
    static LargeBlock take(std::size_t bytes);
    // From now on blocks given up are kept for the next take, for the rest of the process.
    static void keepReleased();
    static bool keepsReleased();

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
    LargeBlock(void* mapping, std::size_t mappingSize, void* data, std::size_t size)
        : mapping_(mapping), mappingSize_(mappingSize), data_(data), size_(size) {}

    void* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace quorvex
