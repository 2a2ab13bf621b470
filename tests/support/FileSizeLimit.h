#pragma once

// Runs part of a test in a forked child whose files may not grow past a limit, as on a disk
// that fills up while a file is written: writes past the limit fail with EFBIG instead of
// killing the child. The child hands its findings back as bytes through a pipe; nothing it
// changes in memory reaches the test's own process.

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvex::testing {

struct ChildRun {
    bool exited = false; // false when the child crashed or could not be started
    QByteArray output;   // what the body returned
};

inline ChildRun RunWithFileSizeLimit(rlim_t bytes, const std::function<QByteArray()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        const QByteArray out = body();
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0) ::_exit(3);
            done += n;
        }
        // No exit handlers: the test's own process still owns everything the child inherited.
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.output.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace quorvex::testing
