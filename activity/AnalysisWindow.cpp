/*
 * Turns ton, toff and the largest spike time into a window of bin numbers. ChooseWindow keeps the
 * window as fractional positions, firstBin and lastBin floor them to whole bins, and
 * CheckWindowStart, called by the routines after counting, refuses a window that would begin below
 * bin 1.
 */
#include "AnalysisWindow.h"

#include "qvrt/Console.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <cmath>
#include <string>

namespace quorvex::activity {

namespace {

long long BinOf(double muestra) {
    // Floor, so ton 0.37 s with bin 0.1 s gives muestraon 3.7 and first bin 3.
    const double f = std::floor(muestra);
    // Far beyond any count matrix either way; clamped so the conversion stays defined.
    if (f < -1e15) return -1000000000000000LL;
    if (f > 1e15) return 1000000000000000LL;
    return static_cast<long long>(f);
}

} // namespace

long long AnalysisWindow::firstBin() const {
    return BinOf(muestraon);
}

long long AnalysisWindow::lastBin() const {
    return BinOf(muestraoff);
}

AnalysisWindow ChooseWindow(const ActivitySettings& s, double tiempo_max) {
    // Written as !(bin > 0) so a NaN bin fails too, before anything is divided by it.
    if (!(s.bin > 0))
        throw qvrt::RuntimeError("bin = " + qvrt::shortestText(s.bin) +
                                 ": the bin width must be greater than 0.");
    if (std::isnan(s.ton) || std::isnan(s.toff) || std::isnan(tiempo_max))
        throw qvrt::RuntimeError("The analysis window needs numbers for ton, toff and the "
                                 "largest spike time.");
    AnalysisWindow w;
    w.muestraon = s.ton / s.bin;
    // A ton of 0 would give bin 0; the window starts at bin 1 instead and the override is echoed.
    if (s.ton == 0) {
        w.muestraon = 1;
        qvrt::Console::echo("muestraon", w.muestraon);
    }
    w.muestraoff = s.toff / s.bin;
    if (s.toff == 0) {
        w.muestraoff = tiempo_max / s.bin;
        qvrt::Console::echo("muestraoff", w.muestraoff);
    }
    // Caps the window at the data: toff 600 s against tiempo_max 500 s with bin 0.01 s gives
    // muestraoff 50000, not 60000.
    if (s.toff > tiempo_max) {
        w.muestraoff = tiempo_max / s.bin;
        qvrt::Console::echo("muestraoff", w.muestraoff);
    }
    return w;
}

void CheckWindowStart(const AnalysisWindow& window, const ActivitySettings& s) {
    // An empty window passes; RunArrayActivity reports it itself when LineTotals comes back empty.
    if (window.empty() || window.firstBin() >= 1) return;
    throw qvrt::RuntimeError("The analysis window starts at bin " +
                             std::to_string(window.firstBin()) +
                             ": ton = " + qvrt::shortestText(s.ton) +
                             " s lies below the end of bin 1 (" + qvrt::shortestText(s.bin) +
                             " s) but is not 0. Bins are numbered from 1; set ton to 0 for the "
                             "first bin or to at least one bin.");
}

} // namespace quorvex::activity
