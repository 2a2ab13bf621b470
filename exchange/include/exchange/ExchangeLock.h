#pragma once

#include <filesystem>
#include <string>

namespace quorvex {

// One run owns an exchange directory at a time. Two runs in one directory would each read the
// other's completion mark as their own and leave param.data of one recording beside the
// result matrix of the other. The owner (the workbench, or quorvex-batch for its output
// directory) holds an advisory lock on kLockFileName in it for as long as it may write there;
// the programs it starts inherit the lock, so a program that outlives its starter still holds
// it, and the system drops it when the last of them ends, so a killed run leaves none behind.
class ExchangeLock {
public:
    static constexpr const char* kLockFileName = "quorvex.lock";

    enum class State {
        Held,   // this process holds the lock
        Busy,   // another run holds it: holder() says which
        Failed, // the lock file cannot be made or locked: error() says why
    };

    ExchangeLock() = default;
    ~ExchangeLock();
    ExchangeLock(ExchangeLock&& other) noexcept;
    ExchangeLock& operator=(ExchangeLock&& other) noexcept;
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;

    // Takes the lock of dir without waiting; who is named as its holder is owner (e.g.
    // "quorvex-batch"), with this process's id. Once held, the leftovers of runs that were
    // killed in the middle of a write (new files beside an exchange file, never renamed) are
    // removed: only a holder can tell that no write is in progress.
    static ExchangeLock Acquire(const std::filesystem::path& dir, const std::string& owner);

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // "process 1234 (quorvex-batch)", or the same with ", or an analysis program it started
    // that still runs" when that process has ended.
    const std::string& holder() const { return holder_; }
    const std::string& error() const { return error_; }
    // One line for the user: the directory and who holds it, or why it cannot be locked.
    std::string describe() const;
    // Gives the lock up now (also done on destruction).
    void release();

private:
    State state_ = State::Failed;
    std::filesystem::path dir_;
    std::string holder_;
    std::string error_;
    int fd_ = -1;
};

// Removes the new files beside exchange files that a killed write left (name.tmp-<token>-<n>)
// in dir, its Classes/ and figures/ folders. Only for the lock's holder.
void RemoveLeftoverTemporaries(const std::filesystem::path& dir);

} // namespace quorvex
