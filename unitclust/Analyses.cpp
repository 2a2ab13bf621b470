/*
 * Builds, for each classification analysis, the matrix of curves that k-means later groups: one
 * column per unit, with every unit sampled at the same row positions. Each analysis first checks
 * its settings in a fixed order. The bin or step must be a positive whole number of 1e-9 grid
 * ticks, the window or range must be non-empty, and CheckCurveSize must pass before anything is
 * allocated. CurvesOf then turns each unit's times into grid ticks and stacks the per-unit curves.
 * The seven CurveAnalysis constants pair a routine with an optional after-settings hook and a
 * curve builder. ClassificationAnalyses lists them, and AnalysisNamed picks one by program name.
 */
#include "Analyses.h"

#include "Curves.h"
#include "Psth.h"

#include "exchange/TimeTicks.h"

#include "qvrt/Console.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quorvex::unitclust {

namespace {

using qvrt::Console;

// Shortest decimal text of a value, so that settings appear in error messages as the user typed
// them.
std::string Num(double v) {
    return qvrt::shortestText(v);
}

constexpr const char* kLargerBin = "a larger bin or a narrower range";

void RequirePositiveBin(double bin, const char* name) {
    // A NaN bin fails the first test, because every comparison with NaN is false. An infinite bin
    // fails isfinite. Both are rejected along with 0 and negative bins.
    if (!(bin > 0.0) || !std::isfinite(bin))
        throw qvrt::RuntimeError(std::string(name) + " must be a number above 0, not " + Num(bin) +
                                 ".");
}

// Curves computed unit by unit, all at the same positions x, each unit's times handed over
// on the exact decimal grid.
template <typename PerUnit>
UnitCurves CurvesOf(const ClassificationInput& in, std::vector<double> x, PerUnit perUnit) {
    UnitCurves c;
    // Rows are the positions and columns are the units. values is column-major, so unit k's curve
    // starts at k * r. Each perUnit curve must therefore hold exactly x.size() values, or the
    // columns shift.
    c.r = static_cast<int>(x.size());
    c.col = static_cast<int>(in.spikes.size());
    c.x = std::move(x);
    c.values.reserve(static_cast<std::size_t>(c.r) * in.spikes.size());
    for (const auto& spikes : in.spikes) {
        const std::vector<double> curve = perUnit(GridTimes(spikes));
        c.values.insert(c.values.end(), curve.begin(), curve.end());
    }
    return c;
}

// A bin or step as a whole number of grid steps: at least one (1e-9 of its unit), since
// every row is decided on that grid.
long long GridStep(double step, const std::string& name, const char* unit) {
    RequirePositiveBin(step, name.c_str());
    // A step that converts to no whole tick, such as 1e-10 s, would give rows of zero width on the
    // grid every row is decided on.
    const long long ticks = TimeTicks(step);
    if (ticks < 1)
        throw qvrt::RuntimeError(name + " " + Num(step) + " " + unit +
                                 " is finer than the grid of 0.000000001 " + unit +
                                 " the times and settings are compared on: choose a larger " +
                                 (name.ends_with("step") ? "step." : "bin."));
    return ticks;
}

// ---- PSTH (unitclust)

void PsthWindow(const AnalysisSettings& s) {
    const double ventana = s.toff - s.ton;
    Console::echo("ventana", ventana);
    // A zero window is only reported here and the run goes on. A negative window is stopped later
    // by PsthCurves.
    if (ventana == 0) Console::disp("Error, choose a finite window");
}

UnitCurves PsthCurves(const ClassificationInput& in) {
    const AnalysisSettings& s = in.settings;
    // A window that ends before it starts has no bin at all: nothing could be classified, and
    // empty result files must not pass for a finished run.
    if (s.toff - s.ton < 0)
        throw qvrt::RuntimeError("The window ends before it starts: Stop Time " + Num(s.toff) +
                                 " is less than Start Time " + Num(s.ton) + ".");
    // A bin of 0 or less gives no bin centre: every unit would end in class 0, marked finished.
    if (!(s.bin > 0))
        throw qvrt::RuntimeError("\"param.tvn\": bin (Bin size) is " + Num(s.bin) +
                                 "; it must be greater than 0.");
    // The tick count is discarded. The call only rejects a bin finer than the grid before any
    // histogram is sized.
    GridStep(s.bin, "Bin size", "s");
    // Rows are counted as bin centres across the window, and the size is checked before
    // BuildPsthMatrix allocates anything.
    CheckCurveSize(BinCentreCount(s.bin, s.toff - s.ton), static_cast<int>(in.spikes.size()),
                   "The histograms",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) +
                       " s to Stop Time " + Num(s.toff) + " s",
                   kLargerBin);
    PsthMatrix psth = BuildPsthMatrix(in.spikes, in.st1, {s.bin, s.ton, s.toff});
    // Echoes each entry of the matrix's n, one line per entry.
    for (const double n : psth.n)
        Console::echo("n", n);
    return {psth.r, psth.col, std::move(psth.t), std::move(psth.pst)};
}

// ---- Correlograms (autoclust, stimclust)

// L: Maximum Lag in bins, or with 0 every lag the recording holds.
LagRows CorrelogramLags(const ClassificationInput& in, const char* what) {
    const AnalysisSettings& s = in.settings;
    RequirePositiveBin(s.bin, "Bin size");
    if (!(s.lag_max >= 0) || !std::isfinite(s.lag_max))
        throw qvrt::RuntimeError("Maximum Lag must be 0 (the whole recording) or a number of "
                                 "bins above 0, not " +
                                 Num(s.lag_max) + ".");
    // A positive lag_max is cut down to whole bins, so 12.7 gives 12. With 0, the lag covers the
    // recording: end 2.5 s with bin 0.01 s gives 250.
    const double lag = s.lag_max > 0 ? std::floor(s.lag_max) : std::trunc(in.recordingEnd / s.bin);
    Console::echo("L", lag);
    const std::string asked = s.lag_max > 0 ? "Maximum Lag " + Num(s.lag_max)
                                            : "Maximum Lag 0 (the whole recording, " + CountText(lag) +
                                                  " bins)";
    // The size check takes two rows per lag, so L = 250 gives 500 rows, plus the one
    // CheckCurveSize adds itself. A lag_max below 1, such as 0.5, floors to 0 and is raised to 1
    // here and in the LagRows below.
    CheckCurveSize(2 * std::max(lag, 1.0), static_cast<int>(in.spikes.size()), what,
                   asked + " and Bin size " + Num(s.bin) + " s",
                   "a larger bin or a smaller Maximum Lag");
    return LagRows{std::max(static_cast<int>(lag), 1)};
}

UnitCurves AutocorrelationCurves(const ClassificationInput& in) {
    const LagRows lags = CorrelogramLags(in, "The autocorrelograms");
    const long long bin = GridStep(in.settings.bin, "Bin size", "s");
    // The recording end on the same tick grid bounds the lags each autocorrelogram can count.
    const long long recording = TimeTicks(in.recordingEnd);
    UnitCurves c = CurvesOf(in, lags.positions(in.settings.bin),
                            [&](const std::vector<long long>& spikes) {
                                return Autocorrelogram(spikes, bin, lags, recording);
                            });
    // Lag 0 holds each spike's own neighbourhood, not the rhythm the classes are about.
    c.hiddenRow = lags.rowOfLag(0);
    return c;
}

UnitCurves StimulusCorrelationCurves(const ClassificationInput& in) {
    // Checked before the lags, so a missing stimulus is reported rather than a size error.
    if (in.st1.empty())
        throw qvrt::RuntimeError("stim.tvn holds no stimulus: the crosscorrelograms need the "
                                 "stimulus onsets.");
    const LagRows lags = CorrelogramLags(in, "The crosscorrelograms");
    const long long bin = GridStep(in.settings.bin, "Bin size", "s");
    Console::echo("stimuli", static_cast<double>(in.st1.size()));
    // The onsets are converted once, and every unit's correlogram reads them through the lambda's
    // reference capture.
    const std::vector<long long> onsets = GridTimes(in.st1);
    return CurvesOf(in, lags.positions(in.settings.bin),
                    [&](const std::vector<long long>& spikes) {
                        return StimulusCorrelogram(spikes, onsets, bin, lags);
                    });
}

// ---- Histograms of the intervals (freqclust, intervclust): step, minimum and maximum stand
// in lines 7 to 9, where the other analyses keep bin, start and stop. Their grids are 1e-9 of
// the unit the settings are in (Hz, ms).

RangeRows HistogramRows(const ClassificationInput& in, const char* what, const char* unit) {
    const AnalysisSettings& s = in.settings;
    // The step's name and unit go into every error text, for example "ISI histograms step 0 ms".
    const long long step = GridStep(s.bin, std::string(what) + " step", unit);
    const long long rows = RangeRows::Count(TimeTicks(s.ton), step, TimeTicks(s.toff));
    // Count gives 0 rows when the maximum is not above the minimum, which is reported in the
    // user's terms.
    if (rows == 0)
        throw qvrt::RuntimeError(std::string(what) + ": the maximum " + Num(s.toff) + " " + unit +
                                 " must be above the minimum " + Num(s.ton) + " " + unit + ".");
    CheckCurveSize(static_cast<double>(rows), static_cast<int>(in.spikes.size()),
                   std::string("The ") + what,
                   "Bin size (step) " + Num(s.bin) + " " + unit + " from the minimum " +
                       Num(s.ton) + " " + unit + " to the maximum " + Num(s.toff) + " " + unit,
                   "a larger step or a narrower range");
    return RangeRows(TimeTicks(s.ton), step, TimeTicks(s.toff));
}

UnitCurves RateHistogramCurves(const ClassificationInput& in) {
    const RangeRows rows = HistogramRows(in, "Rate histograms", "Hz");
    // The row positions are the rows' upper edges from ton in steps of bin, in the settings' own
    // unit (Hz here).
    return CurvesOf(in, UpperEdges(in.settings.ton, in.settings.bin, rows.rows()),
                    [&](const std::vector<long long>& spikes) { return RateHistogram(spikes, rows); });
}

UnitCurves IntervalHistogramCurves(const ClassificationInput& in) {
    const RangeRows rows = HistogramRows(in, "ISI histograms", "ms");
    return CurvesOf(in, UpperEdges(in.settings.ton, in.settings.bin, rows.rows()),
                    [&](const std::vector<long long>& spikes) {
                        return IntervalHistogram(spikes, rows);
                    });
}

// ---- Curves over time (ratecurve, freqclust2)

UnitCurves RateCurves(const ClassificationInput& in) {
    const AnalysisSettings& s = in.settings;
    const long long bin = GridStep(s.bin, "Bin size", "s");
    // A Stop Time of 0 stands for the end of the recording, which is the latest spike or stimulus
    // time.
    const double end = s.toff != 0 ? s.toff : in.recordingEnd;
    const long long rows = RangeRows::Count(TimeTicks(s.ton), bin, TimeTicks(end));
    if (rows == 0)
        throw qvrt::RuntimeError("The rate curves need a Stop Time after the Start Time " +
                                 Num(s.ton) + " s, not " + Num(end) + " s.");
    CheckCurveSize(static_cast<double>(rows), static_cast<int>(in.spikes.size()),
                   "The rate curves",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) + " s to " +
                       (s.toff != 0 ? "Stop Time " : "the end of the recording ") + Num(end) +
                       " s",
                   kLargerBin);
    const RangeRows range(TimeTicks(s.ton), bin, TimeTicks(end));
    return CurvesOf(in, UpperEdges(s.ton, s.bin, range.rows()),
                    [&](const std::vector<long long>& spikes) {
                        return FiringRateCurve(spikes, range);
                    });
}

UnitCurves HazardCurves(const ClassificationInput& in) {
    const AnalysisSettings& s = in.settings;
    const long long bin = GridStep(s.bin, "Bin size", "s");
    // Only a Stop Time after the Start Time counts as given. Otherwise every unit is converted to
    // ticks so that HazardEnd can choose the end from all units together.
    const bool stopGiven = s.toff > s.ton;
    long long stop = TimeTicks(s.toff);
    if (!stopGiven) {
        std::vector<std::vector<long long>> units;
        units.reserve(in.spikes.size());
        for (const auto& spikes : in.spikes)
            units.push_back(GridTimes(spikes));
        stop = HazardEnd(units);
    }
    // The computed end is turned back into seconds only for the echo and the messages; the rows
    // use the ticks.
    const double end = stopGiven ? s.toff : static_cast<double>(stop) / kTicksPerSecond;
    Console::echo("tmax", end);
    const long long rows = RangeRows::Count(TimeTicks(s.ton), bin, stop);
    // With a computed end, the message gives that end and asks for an explicit Stop Time.
    if (rows == 0)
        throw qvrt::RuntimeError(
            "The rate histograms need a Stop Time after the Start Time " + Num(s.ton) + " s" +
            (stopGiven ? "." : ": the intervals the units' curves rest on end at " + Num(end) +
                                   " s; set a Stop Time."));
    CheckCurveSize(static_cast<double>(rows), static_cast<int>(in.spikes.size()),
                   "The rate histograms",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) + " s to " +
                       (stopGiven ? "Stop Time " : "where the units' intervals thin out, ") +
                       Num(end) + " s",
                   kLargerBin);
    const RangeRows range(TimeTicks(s.ton), bin, stop);
    return CurvesOf(in, UpperEdges(s.ton, s.bin, range.rows()),
                    [&](const std::vector<long long>& spikes) {
                        return IntervalHazard(spikes, range);
                    });
}

// Only the PSTH has an after-settings hook. RunClassification calls it right after the settings
// are read, before any spikes.
const CurveAnalysis kPsth{Routine::Psth, PsthWindow, PsthCurves};
const CurveAnalysis kAutocorrelation{Routine::Autocorrelation, {}, AutocorrelationCurves};
const CurveAnalysis kStimulusCorrelation{
    Routine::StimulusCorrelation, {}, StimulusCorrelationCurves};
const CurveAnalysis kRateHistogram{Routine::FrequencyHistogram, {}, RateHistogramCurves};
const CurveAnalysis kIntervalHistogram{Routine::IsiHistogram, {}, IntervalHistogramCurves};
const CurveAnalysis kRateCurve{Routine::RateCurve, {}, RateCurves};
// The hazard curves are filed under the RateHistogram routine, whose messages say "rate
// histograms". The interval rate histograms above are filed under FrequencyHistogram.
const CurveAnalysis kHazard{Routine::RateHistogram, {}, HazardCurves};

} // namespace

const std::vector<const CurveAnalysis*>& ClassificationAnalyses() {
    // Built once on first call. The order matters, because AnalysisNamed returns the first entry
    // whose program name matches.
    static const std::vector<const CurveAnalysis*> all{
        &kPsth,      &kAutocorrelation, &kStimulusCorrelation, &kRateHistogram, &kIntervalHistogram,
        &kRateCurve, &kHazard};
    return all;
}

const CurveAnalysis& AnalysisNamed(std::string_view program) {
    // A linear search over the seven entries, comparing the exact program name.
    for (const CurveAnalysis* a : ClassificationAnalyses())
        if (program == a->program()) return *a;
    throw std::invalid_argument("No classification analysis is named \"" + std::string(program) +
                                "\"");
}

} // namespace quorvex::unitclust
