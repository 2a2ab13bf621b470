#pragma once

// Reads a printed PDF back as a reader sees it: the pages with their size and the words on
// them with their boxes (poppler's pdftotext -bbox), and a page as an image (pdftoppm).
// Sizes and boxes are in points from the top left of the sheet.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvex::testing {

struct PdfWord {
    QString text;
    QRectF box;
};

struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;

    QStringList texts() const {
        QStringList t;
        for (const PdfWord& w : words)
            t << w.text;
        return t;
    }
    // The first word with this text, or nullptr.
    const PdfWord* find(const QString& text) const {
        for (const PdfWord& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

struct PdfDocument {
    QList<PdfPage> pages;
    QString error; // empty when the file was read
};

inline bool PdfToolsPresent() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

inline PdfDocument ReadPdf(const QString& path) {
    PdfDocument doc;
    QProcess p;
    p.start("pdftotext", {"-bbox", path, "-"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        doc.error =
            "pdftotext failed on " + path + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return doc;
    }
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (const QString& line : html.split('\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            doc.pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (const auto w = word.match(line); w.hasMatch() && !doc.pages.isEmpty()) {
            QString text = w.captured(5);
            text.replace("&lt;", "<")
                .replace("&gt;", ">")
                .replace("&quot;", "\"")
                .replace("&amp;", "&");
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            doc.pages.last().words.append({text, QRectF(x0, y0, w.captured(3).toDouble() - x0,
                                                        w.captured(4).toDouble() - y0)});
        }
    }
    return doc;
}

struct PdfImage {
    QSize size;       // pixels
    QString encoding; // "jpeg" for lossy pictures, "image" for lossless ones
};

// The pictures on the pages (pdfimages -list), masks left out.
inline QList<PdfImage> PdfImages(const QString& path) {
    QList<PdfImage> images;
    QProcess p;
    p.start("pdfimages", {"-list", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return images;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 8 && f[2] == "image")
            images.append({QSize(f[3].toInt(), f[4].toInt()), f[8]});
    }
    return images;
}

// Page number from 1, rendered in grey levels at dpi.
inline QImage RenderPdfPage(const QString& path, int page, int dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    QProcess p;
    p.start("pdftoppm", {"-f", QString::number(page), "-l", QString::number(page), "-r",
                         QString::number(dpi), "-gray", "-png", "-singlefile", path, prefix});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_Grayscale8);
}

// Points to device pixels of a page printed at dpi.
inline double PointsToPixels(double points, int dpi) {
    return points * dpi / 72.0;
}

} // namespace quorvex::testing
