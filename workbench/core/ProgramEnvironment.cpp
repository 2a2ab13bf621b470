#include "ProgramEnvironment.h"

namespace quorvex {

namespace {

const QString kTunables = QStringLiteral("GLIBC_TUNABLES");
const QString kHugePages = QStringLiteral("glibc.malloc.hugetlb");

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

} // namespace quorvex
