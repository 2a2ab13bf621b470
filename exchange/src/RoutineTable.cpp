/*
 * Holds one fixed table describing each analysis routine, with one entry per value of the Routine
 * enum, and answers lookups over it. Routines can be found by enum value, by program name, or
 * listed as comma-separated name lists filtered by kind. A compile-time check ties each entry's
 * position to its enum value, which lets RoutineAt index the table directly. The name lists are
 * built once on first use and kept for the whole run, so the string_views handed out stay valid.
 */
#include "exchange/RoutineTable.h"

#include <array>
#include <stdexcept>
#include <string>

namespace quorvex {

namespace {

using enum Routine;
using enum ResultXRule;
using enum RoutineKind;

// The order is the menus' and the enum's.
constexpr std::array<RoutineInfo, 11> kRoutines{{
    {Frames, Program, "frameactivity", nullptr, nullptr, false, false, nullptr, nullptr, nullptr, nullptr,
     nullptr, None},
    {Columns, Program, "colactivity", nullptr, nullptr, false, false, nullptr, nullptr, nullptr, nullptr,
     nullptr, None},
    {Rows, Program, "rowactivity", nullptr, nullptr, false, false, nullptr, nullptr, nullptr, nullptr,
     nullptr, None},
    {Psth, Program, "unitclust", "psthm.data", "psthist.txt", true, true, "PSTH classes",
     "Peristimulus Time Histogram", "X: Seconds", "Y: Counts/sec", "PSTH Classes", FromStart},
    {Autocorrelation, Program, "autoclust", "autocm.data", "autocor.txt", false, false,
     "Autocorrelation classes", "Normalized Autocorrelation", "X: Seconds",
     "Y: Correlation Values", "Autocorrelation Classes", AroundLag},
    {StimulusCorrelation, Program, "stimclust", "crosscorm.data", "crosscor.txt", true, false,
     "Crosscorrelation classes", "Correlation with Stimulus", "X: Seconds",
     "Y: Correlation Values", "Crosscorrelation Classes", AroundLag},
    {FrequencyHistogram, Program, "freqclust", "freqclustm.data", "freqclust.txt", false, false,
     "Frequency histogram classes", "Frequency Component Histogram", "X: Hz",
     "Y: Counts/Frequency Step", "Frequency histogram Classes", FromStart},
    {IsiHistogram, Program, "intervclust", "intervclustm.data", "intervclust.txt", false, false,
     "ISI histogram classes", "ISI histogram", "X: MiliSeconds", "Y: Counts/ISI step",
     "ISI histogram Classes", FromStart},
    {RateCurve, Program, "ratecurve", "rvstm.data", "ratecurve.txt", false, false, "Rate vs Time classes",
     "Rate vs Time", "X: Seconds", "Y: Counts/sec", "Rate vs Time Classes", FromStart},
    {RateHistogram, Program, "freqclust2", "freqclust2m.data", "freqclust2.txt", false, false,
     "Rate histogram classes", "Rate histogram", "X: Seconds", "Y: Counts/sec",
     "Rate histogram Classes", FromStart},
    {PopulationResponse, InWindow, "population", nullptr, nullptr, false, false, nullptr, nullptr,
     nullptr, nullptr, nullptr, None},
}};

// Runs at compile time: moving an entry, or adding an enum value out of step with the table, fails
// the build.
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < kRoutines.size(); ++i)
        if (static_cast<std::size_t>(kRoutines[i].routine) != i) return false;
    return true;
}
static_assert(InEnumOrder(), "the routine table is indexed by its enum");

} // namespace

std::span<const RoutineInfo> Routines() {
    // The span views the static table itself, so it stays valid for the whole run.
    return kRoutines;
}

const RoutineInfo& RoutineAt(Routine routine) {
    const auto index = static_cast<std::size_t>(routine);
    // A value cast from outside the enum throws instead of reading past the table.
    if (index >= kRoutines.size()) throw std::out_of_range("routine out of range");
    return kRoutines[index];
}

const RoutineInfo* FindRoutineByProgram(std::string_view program) {
    // Linear search in table order; the first matching entry wins and nullptr means no routine has
    // that name.
    for (const RoutineInfo& r : kRoutines)
        if (program == r.program) return &r;
    return nullptr;
}

namespace {

// Program-kind entries are taken when programs is set, all others when inWindow is set, joined by
// ", " in table order. With this table, (true, false) joins ten names, (false, true) the one
// InWindow entry, and (true, true) all eleven.
std::string NamesOf(bool programs, bool inWindow) {
    std::string s;
    for (const RoutineInfo& r : kRoutines)
        if (r.kind == RoutineKind::Program ? programs : inWindow)
            s += std::string(s.empty() ? "" : ", ") + r.program;
    return s;
}

} // namespace

std::string_view ProgramNames() {
    // Built on the first call only, under the thread-safe initialization of a function-local
    // static.
    static const std::string names = NamesOf(true, false);
    return names;
}

std::string_view InWindowNames() {
    static const std::string names = NamesOf(false, true);
    return names;
}

std::string_view RoutineNames() {
    static const std::string names = NamesOf(true, true);
    return names;
}

} // namespace quorvex
