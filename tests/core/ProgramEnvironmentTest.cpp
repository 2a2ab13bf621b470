/*
 * Checks on Linux that AnalysisProgramEnvironment adds glibc.malloc.hugetlb=1 to GLIBC_TUNABLES.
 * It is appended after a colon when other tunables are already set, and it is left out when the
 * value already names hugetlb. Other variables pass through unchanged.
 */
#include "ProgramEnvironment.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

#if defined(__linux__)
TEST(AnalysisProgramEnvironment, AsksForHugePagesUnlessTheUserChoseAlready) {
    const struct {
        const char* given; // nullptr: GLIBC_TUNABLES unset
        const char* expected;
    } cases[] = {
        {nullptr, "glibc.malloc.hugetlb=1"},
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.trim_threshold=1:glibc.malloc.hugetlb=2",
         "glibc.malloc.trim_threshold=1:glibc.malloc.hugetlb=2"},
        // A longer name that starts like it is another tunable.
        {"glibc.malloc.hugetlbx=0", "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment base;
        base.insert("QUORVEX_EXCHANGE_DIR", "/data/exchange");
        // A nullptr case leaves the variable out of the base environment, unlike the empty-string
        // case; both must still end with only the hugetlb tunable.
        if (c.given) base.insert("GLIBC_TUNABLES", c.given);
        const QProcessEnvironment env = AnalysisProgramEnvironment(base);
        EXPECT_EQ(env.value("GLIBC_TUNABLES").toStdString(), c.expected)
            << (c.given ? c.given : "(unset)");
        EXPECT_EQ(env.value("QUORVEX_EXCHANGE_DIR").toStdString(), "/data/exchange");
    }
}
#endif

} // namespace
} // namespace quorvex
