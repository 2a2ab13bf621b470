/*
 * Prepares the environment and the runtime directory that analysis programs start with.
 * AnalysisProgramEnvironment adds the huge-page malloc tunable to GLIBC_TUNABLES on Linux, unless
 * that tunable is already named there. The runtime-directory checks exist only on Unix systems
 * other than macOS; elsewhere they accept no path.
 */
#include "ProgramEnvironment.h"

#include <QFile>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define QUORVEX_XDG_RUNTIME 1
#endif

namespace quorvex {

namespace {

const QString kTunables = QStringLiteral("GLIBC_TUNABLES");
const QString kHugePages = QStringLiteral("glibc.malloc.hugetlb");

#ifdef QUORVEX_XDG_RUNTIME
bool IsPrivate(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700;
}
#endif

} // namespace

QProcessEnvironment AnalysisProgramEnvironment(QProcessEnvironment base) {
#if defined(__linux__)
    const QString tunables = base.value(kTunables);
    for (const QString& tunable : tunables.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (tunable.section(QLatin1Char('='), 0, 0) == kHugePages) return base;
    const QString hugePages = kHugePages + QStringLiteral("=1");
    base.insert(kTunables,
                tunables.isEmpty() ? hugePages : tunables + QLatin1Char(':') + hugePages);
#endif
    return base;
}

bool IsPrivateRuntimeDirectory(const QString& path) {
#ifdef QUORVEX_XDG_RUNTIME
    if (path.isEmpty()) return false;
    struct stat st {};
    // lstat, not stat, so a symbolic link to a private directory is refused.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && IsPrivate(st);
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString ProgramRuntimeDirectory(const QString& path) {
#ifdef QUORVEX_XDG_RUNTIME
    if (path.isEmpty()) return {};
    const QByteArray native = QFile::encodeName(path);
    // An existing path passes here and is checked through the descriptor below. The mode given to
    // mkdir can be narrowed by the umask, which that check also catches.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    // Opened without following a link, and the mode set through that descriptor: whatever
    // the name is swapped for in between, no other directory has its mode changed.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat st {};
    // Ownership by the effective user is required before any mode is changed.
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 0777) != 0700)
        ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0 && IsPrivate(st);
    ::close(fd);
    return ok ? path : QString();
#else
    Q_UNUSED(path);
    return {};
#endif
}

} // namespace quorvex
