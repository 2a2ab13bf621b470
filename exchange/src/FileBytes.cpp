/*
 * Holds a file's bytes read-only, preferring a private read-only memory map where sys/mman.h
 * exists and otherwise reading the whole file into an owned buffer. load releases any earlier
 * contents first, then returns nullopt on success or a reason text on failure. release unmaps or
 * frees the bytes and resets the size. forget lets the kernel drop mapped pages of a piece already
 * used.
 */
#include "exchange/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>

#if __has_include(<sys/mman.h>)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define QUORVEX_HAS_MMAP 1
#endif

namespace quorvex {

namespace {

std::string Reason(int err) {
    // A missing file reads as "File not found"; any other error number uses its strerror text.
    return err == ENOENT ? "File not found" : std::strerror(err);
}

} // namespace

FileBytes::~FileBytes() {
    release();
}

void FileBytes::release() {
#ifdef QUORVEX_HAS_MMAP
    // Only a mapping is unmapped here; an owned buffer is freed by the reset below.
    if (mapped_) munmap(const_cast<char*>(data_), size_);
#endif
    owned_.reset();
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

void FileBytes::forget(std::string_view piece) const {
#ifdef QUORVEX_HAS_MMAP
    if (!mapped_ || piece.empty()) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    // From is rounded up and to is rounded down to page boundaries, so only pages lying wholly
    // inside the piece are advised. For example, with 4096-byte pages, a piece at 5000 of 10000
    // bytes gives 8192 to 12288, which is one page.
    const auto from = (reinterpret_cast<std::uintptr_t>(piece.data()) + page - 1) / page * page;
    const auto to = reinterpret_cast<std::uintptr_t>(piece.data() + piece.size()) / page * page;
    // A private read-only mapping has no page of its own to lose: the file holds them all.
    if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)piece;
#endif
}

std::optional<std::string> FileBytes::load(const std::string& path, Use use) {
    release();
#ifdef QUORVEX_HAS_MMAP
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // An open failure returns at once and does not try the read path below.
        if (fd < 0) return Reason(errno);
        struct stat info {};
        void* map = MAP_FAILED;
        // A failed fstat, a file that is not regular, or an empty file skips the mapping and goes
        // to the read path.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
            int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
            if (use == Use::Whole) flags |= MAP_POPULATE;
#endif
            map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, flags, fd, 0);
        }
        ::close(fd);
        if (map != MAP_FAILED) {
            data_ = static_cast<const char*>(map);
            size_ = static_cast<std::size_t>(info.st_size);
            mapped_ = true;
            return std::nullopt;
        }
    }
#endif
    // Cleared so that a read error which sets no errno is reported as "Read error".
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return Reason(errno);
    std::size_t capacity = 1 << 16;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0) capacity = static_cast<std::size_t>(size) + 1; // +1 to see EOF in one pass
        std::rewind(f);
    }
    owned_.reset(new char[capacity]);
    std::size_t size = 0;
    // The size is only a hint (pipes, files still growing): read on until EOF.
    for (;;) {
        size += std::fread(owned_.get() + size, 1, capacity - size, f);
        // A short read means end of file or an error. A full buffer is doubled and the read goes
        // on.
        if (size < capacity || std::ferror(f)) break;
        std::unique_ptr<char[]> bigger(new char[capacity * 2]);
        std::memcpy(bigger.get(), owned_.get(), size);
        owned_ = std::move(bigger);
        capacity *= 2;
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        release();
        return err ? std::strerror(err) : std::string("Read error");
    }
    data_ = owned_.get();
    size_ = size;
    return std::nullopt;
}

} // namespace quorvex
