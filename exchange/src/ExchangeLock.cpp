/*
 * Takes an exclusive, non-blocking advisory lock on a lock file in the exchange directory, so that
 * one run at a time uses it. The file records the holder's process id and owner, so a second run
 * can be told who holds it. Acquire returns a lock that is Held, Busy (with holder text) or Failed
 * (with error text), and describe turns each state into a message. Moving hands the descriptor
 * over, and release or destruction closes it.
 */
#include "exchange/ExchangeLock.h"

#include <cerrno>
#include <cstring>
#include <regex>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace quorvex {

namespace {

#ifndef _WIN32
// Reads at most 255 bytes of the lock file's first line, expected as "pid what", and falls back to
// "another process" when nothing can be read.
std::string ReadHolder(int fd) {
    char text[256] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return "another process";
    std::string line(text, static_cast<std::size_t>(n));
    line = line.substr(0, line.find('\n'));
    // "1234 quorvex-batch": the process id and what it is.
    const std::size_t blank = line.find(' ');
    const std::string pid = line.substr(0, blank);
    const std::string what = blank == std::string::npos ? "" : line.substr(blank + 1);
    std::string holder = "process " + pid + (what.empty() ? "" : " (" + what + ")");
    char* end = nullptr;
    const long id = std::strtol(pid.c_str(), &end, 10);
    // Only a pid that parses completely and is positive is probed. kill with signal 0 failing with
    // ESRCH means no such process exists, so the lock is being kept by a descriptor a child
    // inherited.
    if (end && *end == '\0' && id > 0 && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH)
        holder += ", which has ended, or an analysis program it started that still runs";
    return holder;
}
#endif

} // namespace

ExchangeLock::~ExchangeLock() {
    release();
}

ExchangeLock::ExchangeLock(ExchangeLock&& other) noexcept {
    *this = std::move(other);
}

ExchangeLock& ExchangeLock::operator=(ExchangeLock&& other) noexcept {
    if (this != &other) {
        release();
        state_ = other.state_;
        dir_ = std::move(other.dir_);
        holder_ = std::move(other.holder_);
        error_ = std::move(other.error_);
        // The source's descriptor becomes -1, so only one object ever closes it.
        fd_ = std::exchange(other.fd_, -1);
        // The moved-from object no longer claims to be Held.
        other.state_ = State::Failed;
    }
    return *this;
}

void ExchangeLock::release() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_); // closing drops this process's hold; inherited copies keep it
#endif
    fd_ = -1;
    // Busy and Failed keep their state and texts; only Held turns into Failed.
    if (state_ == State::Held) state_ = State::Failed;
}

std::string ExchangeLock::describe() const {
    const std::string where = std::filesystem::path(dir_).make_preferred().string();
    switch (state_) {
    case State::Held:
        return "The exchange directory " + where + " is held by this run.";
    case State::Busy:
        return "The exchange directory " + where + " is in use by " + holder_ +
               ". No recording is opened and no analysis is run there until it is free.";
    case State::Failed:
        break;
    }
    return "The exchange directory " + where + " cannot be locked: " + error_;
}

ExchangeLock ExchangeLock::Acquire(const std::filesystem::path& dir, const std::string& owner) {
    ExchangeLock lock;
    lock.dir_ = dir;
#ifdef _WIN32
    // No advisory locks here: every run is taken as the only one.
    (void)owner;
    lock.state_ = State::Held;
#else
    const std::string path = (dir / kLockFileName).string();
    // Deliberately without O_CLOEXEC: the programs a run starts inherit the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) {
        lock.error_ = path + ": " + std::strerror(errno);
        return lock;
    }
    // LOCK_NB makes flock fail at once with EWOULDBLOCK instead of waiting. The holder text is
    // read before the descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            lock.state_ = State::Busy;
            lock.holder_ = ReadHolder(fd);
        } else {
            lock.error_ = path + ": " + std::strerror(err);
        }
        ::close(fd);
        return lock;
    }
    // Truncating first keeps no trace of an earlier, longer holder line once the new one, such as
    // "1234 owner\n", is written at offset 0.
    const std::string text = std::to_string(::getpid()) + " " + owner + "\n";
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        // The lock holds all the same; only its holder cannot be named to a second run.
    }
    lock.fd_ = fd;
    lock.state_ = State::Held;
#endif
    // Reached only when the lock is Held, since Busy and Failed returned above; on Windows it
    // always runs.
    RemoveLeftoverTemporaries(dir);
    return lock;
}

void RemoveLeftoverTemporaries(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    // regex_match needs the whole file name to fit, such as "spikes.tvn.tmp-12-3": a name,
    // ".tmp-", then two digit runs.
    static const std::regex kTemporary(R"(.+\.tmp-\d+-\d+)");
    // The error_code overloads keep a missing folder or a failed listing or removal from throwing;
    // such a folder or file is simply skipped.
    std::error_code ec;
    std::vector<fs::path> folders{dir, dir / "Classes"};
    for (const auto& entry : fs::directory_iterator(dir / "figures", ec))
        if (entry.is_directory(ec)) folders.push_back(entry.path());
    for (const fs::path& folder : folders) {
        std::error_code listError;
        for (const auto& entry : fs::directory_iterator(folder, listError)) {
            std::error_code fileError;
            if (entry.is_regular_file(fileError) &&
                std::regex_match(entry.path().filename().string(), kTemporary))
                fs::remove(entry.path(), fileError);
        }
    }
}

} // namespace quorvex
