#pragma once

#include "FigureFile.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

class QCPPainter;
class QCustomPlot;
class QWidget;

namespace quorvex {

class UserDialogs;

// What one figure shows: its size in screen pixels, the plots drawn in it (their lines are
// drawn without sampling while it is written) and how to paint it at that size.
struct FigureContent {
    QSize size;
    QList<QCustomPlot*> plots;
    std::function<void(QCPPainter&)> paint;
};

// One chart as it is on screen: its size, its axes' ranges (the user's zoom), its texts.
FigureContent ChartFigure(QCustomPlot& plot);

// The footer line of a figure of the recording at path, dated today.
QString FigureFooter(const std::string& recordingPath);

// Writes content with the footer line under it as target's format: PNG at scale times its
// screen size, SVG and PDF (one page of the figure's size) as vector drawings with their texts
// as text. The file is replaced only once the new one is whole. Empty on success, else the
// error naming the file and the reason.
QString WriteFigure(const FigureTarget& target, double scale, const FigureContent& content,
                    const QString& footer);

// The export command of every figure: asks for the file (and a PNG's resolution, offered as
// scale and kept there for the next time), writes it and shows any error. The file written,
// or empty when nothing was.
QString ExportFigure(QWidget* parent, UserDialogs& dialogs, const QString& caption,
                     double& scale, const FigureContent& content, const QString& footer);

} // namespace quorvex
