#pragma once

#include <QByteArray>
#include <QRectF>
#include <QVector>

#include <string>
#include <vector>

namespace qvrt {

// A page of histograms has thousands of bars, and QSvgGenerator writes every number of every
// rectangle through QTextStream: the bars were half of such an SVG's time. So a run of bars is
// drawn on the generator as one stand-in rectangle that no figure draws, and when the generator
// is done each stand-in is written out as its run, in the generator's own form and number
// format. The file is the same to the byte as the generator's.
class SvgRectRuns {
public:
    // The rectangle to draw in place of rects, which are kept; an empty rectangle when rects
    // are drawn as they are (none, too many runs, or a rectangle that is not finite and of
    // non-negative size, which the generator may write otherwise than as given).
    QRectF standIn(QVector<QRectF> rects);
    bool empty() const { return runs_.empty(); }
    // svg with each run written in place of its stand-in's line, into out. False when a
    // stand-in is not there once in the form expected: then the figure is drawn again the
    // usual way.
    bool expand(const QByteArray& svg, std::string& out) const;
    // The text a QTextStream with its default settings writes for value.
    static void appendNumber(std::string& out, double value);

private:
    std::vector<QVector<QRectF>> runs_;
};

} // namespace qvrt
