#include "Analyses.h"

#include "Curves.h"
#include "Psth.h"

#include "qvrt/Console.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quorvex::unitclust {

namespace {

using qvrt::Console;

std::string Num(double v) {
    return qvrt::shortestText(v);
}

constexpr const char* kLargerBin = "a larger bin or a narrower range";

void RequirePositiveBin(double bin, const char* name) {
    if (!(bin > 0.0) || !std::isfinite(bin))
        throw qvrt::RuntimeError(std::string(name) + " must be a number above 0, not " + Num(bin) +
                                 ".");
}

// Curves computed unit by unit, all at the same positions x.
template <typename PerUnit>
UnitCurves CurvesOf(const ClassificationInput& in, std::vector<double> x, PerUnit perUnit) {
    UnitCurves c;
    c.r = static_cast<int>(x.size());
    c.col = static_cast<int>(in.spikes.size());
    c.x = std::move(x);
    c.values.reserve(static_cast<std::size_t>(c.r) * in.spikes.size());
    for (const auto& spikes : in.spikes) {
        const std::vector<double> curve = perUnit(spikes);
        c.values.insert(c.values.end(), curve.begin(), curve.end());
    }
    return c;
}

// ---- PSTH (unitclust)

void PsthWindow(const AnalysisSettings& s) {
    const double ventana = s.toff - s.ton;
    Console::echo("ventana", ventana);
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
    CheckCurveSize(BinCentreCount(s.bin, s.toff - s.ton), static_cast<int>(in.spikes.size()),
                   "The histograms",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) +
                       " s to Stop Time " + Num(s.toff) + " s",
                   kLargerBin);
    PsthMatrix psth = BuildPsthMatrix(in.spikes, in.st1, {s.bin, s.ton, s.toff});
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
    const double lag = s.lag_max > 0 ? std::floor(s.lag_max) : std::trunc(in.recordingEnd / s.bin);
    Console::echo("L", lag);
    const std::string asked = s.lag_max > 0 ? "Maximum Lag " + Num(s.lag_max)
                                            : "Maximum Lag 0 (the whole recording, " + CountText(lag) +
                                                  " bins)";
    CheckCurveSize(2 * std::max(lag, 1.0), static_cast<int>(in.spikes.size()), what,
                   asked + " and Bin size " + Num(s.bin) + " s",
                   "a larger bin or a smaller Maximum Lag");
    return LagRows{std::max(static_cast<int>(lag), 1)};
}

UnitCurves AutocorrelationCurves(const ClassificationInput& in) {
    const LagRows lags = CorrelogramLags(in, "The autocorrelograms");
    const double bin = in.settings.bin;
    return CurvesOf(in, lags.positions(bin), [&](const std::vector<double>& spikes) {
        return Autocorrelogram(spikes, bin, lags);
    });
}

UnitCurves StimulusCorrelationCurves(const ClassificationInput& in) {
    if (in.st1.empty())
        throw qvrt::RuntimeError("stim.tvn holds no stimulus: the crosscorrelograms need the "
                                 "stimulus onsets.");
    const LagRows lags = CorrelogramLags(in, "The crosscorrelograms");
    const double bin = in.settings.bin;
    Console::echo("stimuli", static_cast<double>(in.st1.size()));
    return CurvesOf(in, lags.positions(bin), [&](const std::vector<double>& spikes) {
        return StimulusCorrelogram(spikes, in.st1, bin, lags);
    });
}

// ---- Histograms of the intervals (freqclust, intervclust): step, minimum and maximum stand
// in lines 7 to 9, where the other analyses keep bin, start and stop.

CentredBins HistogramRows(const ClassificationInput& in, const char* what, const char* unit) {
    const AnalysisSettings& s = in.settings;
    RequirePositiveBin(s.bin, (std::string(what) + " step").c_str());
    const double rows = CentredBinCount(s.ton, s.bin, s.toff);
    if (rows == 0)
        throw qvrt::RuntimeError(std::string(what) + ": the maximum " + Num(s.toff) + " " + unit +
                                 " must be at least one step (" + Num(s.bin) + " " + unit +
                                 ") above the minimum " + Num(s.ton) + " " + unit + ".");
    CheckCurveSize(rows, static_cast<int>(in.spikes.size()), std::string("The ") + what,
                   "Bin size (step) " + Num(s.bin) + " " + unit + " from the minimum " +
                       Num(s.ton) + " " + unit + " to the maximum " + Num(s.toff) + " " + unit,
                   "a larger step or a narrower range");
    return CentredBins(s.ton, s.bin, s.toff);
}

UnitCurves RateHistogramCurves(const ClassificationInput& in) {
    const CentredBins bins = HistogramRows(in, "Rate histograms", "Hz");
    return CurvesOf(in, bins.positions(),
                    [&](const std::vector<double>& spikes) { return RateHistogram(spikes, bins); });
}

UnitCurves IntervalHistogramCurves(const ClassificationInput& in) {
    const CentredBins bins = HistogramRows(in, "ISI histograms", "ms");
    return CurvesOf(in, bins.positions(), [&](const std::vector<double>& spikes) {
        return IntervalHistogram(spikes, bins);
    });
}

// ---- Curves over time (ratecurve, freqclust2)

UnitCurves RateCurves(const ClassificationInput& in) {
    const AnalysisSettings& s = in.settings;
    RequirePositiveBin(s.bin, "Bin size");
    const double end = s.toff != 0 ? s.toff : in.recordingEnd;
    const double rows = CentredBinCount(s.ton, s.bin, end);
    if (rows == 0)
        throw qvrt::RuntimeError("The rate curves need a Stop Time at least one bin (" +
                                 Num(s.bin) + " s) after the Start Time " + Num(s.ton) +
                                 " s, not " + Num(end) + " s.");
    CheckCurveSize(rows, static_cast<int>(in.spikes.size()), "The rate curves",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) + " s to " +
                       (s.toff != 0 ? "Stop Time " : "the end of the recording ") + Num(end) +
                       " s",
                   kLargerBin);
    const CentredBins bins(s.ton, s.bin, end);
    return CurvesOf(in, bins.positions(), [&](const std::vector<double>& spikes) {
        return FiringRateCurve(spikes, bins);
    });
}

// A long silence is rare and its hazard rests on a handful of intervals, so without a Stop
// Time the curve ends where 99 % of all the intervals have ended.
constexpr double kHazardCoverage = 0.99;

UnitCurves HazardCurves(const ClassificationInput& in) {
    const AnalysisSettings& s = in.settings;
    RequirePositiveBin(s.bin, "Bin size");
    const double end = s.toff > s.ton ? s.toff : PooledIntervalQuantile(in.spikes, kHazardCoverage);
    Console::echo("tmax", end);
    const double rows = CentredBinCount(s.ton, s.bin, end);
    if (rows == 0)
        throw qvrt::RuntimeError("The rate histograms need at least one bin (" + Num(s.bin) +
                                 " s) between the Start Time " + Num(s.ton) + " s and " + Num(end) +
                                 " s.");
    CheckCurveSize(rows, static_cast<int>(in.spikes.size()), "The rate histograms",
                   "Bin size " + Num(s.bin) + " s from Start Time " + Num(s.ton) + " s to " +
                       (s.toff > s.ton ? "Stop Time " : "where 99 % of the intervals end, ") + Num(end) + " s",
                   kLargerBin);
    const CentredBins bins(s.ton, s.bin, end);
    return CurvesOf(in, bins.positions(), [&](const std::vector<double>& spikes) {
        return IntervalHazard(spikes, bins);
    });
}

const CurveAnalysis kPsth{Routine::Psth, {"Time (in seconds)", false}, PsthWindow, PsthCurves};
const CurveAnalysis kAutocorrelation{
    Routine::Autocorrelation, {"Lag (in seconds)", true}, {}, AutocorrelationCurves};
const CurveAnalysis kStimulusCorrelation{
    Routine::StimulusCorrelation, {"Lag (in seconds)", true}, {}, StimulusCorrelationCurves};
const CurveAnalysis kRateHistogram{
    Routine::FrequencyHistogram, {"Rate (in Hz)", true}, {}, RateHistogramCurves};
const CurveAnalysis kIntervalHistogram{
    Routine::IsiHistogram, {"ISI (in ms)", true}, {}, IntervalHistogramCurves};
const CurveAnalysis kRateCurve{Routine::RateCurve, {"Time (in seconds)", true}, {}, RateCurves};
const CurveAnalysis kHazard{
    Routine::RateHistogram, {"Since spike (in s)", true}, {}, HazardCurves};

} // namespace

const std::vector<const CurveAnalysis*>& ClassificationAnalyses() {
    static const std::vector<const CurveAnalysis*> all{
        &kPsth,      &kAutocorrelation, &kStimulusCorrelation, &kRateHistogram, &kIntervalHistogram,
        &kRateCurve, &kHazard};
    return all;
}

const CurveAnalysis& AnalysisNamed(std::string_view program) {
    for (const CurveAnalysis* a : ClassificationAnalyses())
        if (program == a->program()) return *a;
    throw std::invalid_argument("No classification analysis is named \"" + std::string(program) +
                                "\"");
}

} // namespace quorvex::unitclust
