// Times the figures' PNG writer against what the programs used before it: libpng with the Up
// filter on every row at zlib's fastest level (when libpng's headers were there at the build),
// and the same filtered rows deflated by zlib directly (Z_FILTERED, as libpng sets it for
// filtered rows). The pictures are PNG files, such as a run's figures
// (bench_unitclust_bench --keep DIR writes them to DIR/figures).
//
//   bench_png_bench [--runs 9] FILE.png...
//
// For each file: the medians of the encodings' times and the sizes they give, into memory.

#include "BenchSupport.h"

#include "qvrt/Application.h"
#include "qvrt/PngWriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <zlib.h>

#ifdef QUORVEX_BENCH_LIBPNG
#include <png.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quorvex::bench::Median;

// The rows as PNG's Up filter gives them, deflated at zlib's fastest level; the size of the
// zlib stream.
std::size_t zlibFastest(const QImage& image, std::vector<unsigned char>& rows,
                        std::vector<unsigned char>& packed) {
    const int w = image.width(), h = image.height();
    const std::size_t rowBytes = 1 + 3 * std::size_t(w);
    rows.resize(rowBytes * std::size_t(h));
    unsigned char* q = rows.data();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* above = y ? reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)) : nullptr;
        *q++ = 2;
        for (int x = 0; x < w; ++x, q += 3) {
            const QRgb c = row[x], a = above ? above[x] : 0;
            q[0] = static_cast<unsigned char>((c >> 16) - (a >> 16));
            q[1] = static_cast<unsigned char>((c >> 8) - (a >> 8));
            q[2] = static_cast<unsigned char>(c - a);
        }
    }
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_FILTERED);
    packed.resize(deflateBound(&z, uLong(rows.size())));
    z.next_in = rows.data();
    z.avail_in = uInt(rows.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    const std::size_t size = packed.size() - z.avail_out;
    deflateEnd(&z);
    return size;
}

#ifdef QUORVEX_BENCH_LIBPNG
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data),
                                                          qsizetype(length));
}

void flushNothing(png_structp) {}

// The programs' settings before the writer of our own, row by row through libpng.
qsizetype libpngFastest(const QImage& image) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &out, appendPng, flushNothing);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 7559, 7559, PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out.size();
}
#endif

} // namespace

int main(int argc, char** argv) {
    qvrt::Application::setArguments(argc, argv);
    qvrt::Application::ensure();
    int runs = 9;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg.starts_with("--")) {
            std::fprintf(stderr, "usage: bench_png_bench [--runs N] FILE.png...\n");
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_png_bench [--runs N] FILE.png...\n");
        return 2;
    }
    std::printf("%-28s %9s %9s %9s %9s %9s %9s %9s\n", "file", "pixels", "writer ms",
                "libpng ms", "zlib ms", "writer KB", "libpng KB", "zlib KB");
    std::vector<unsigned char> rows, packed;
    for (const std::string& file : files) {
        QImage image(QString::fromStdString(file));
        if (image.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        image = image.convertToFormat(QImage::Format_RGB32);
        std::vector<double> writerMs, libpngMs, zlibMs;
        qsizetype writerBytes = 0, libpngBytes = 0;
        std::size_t zlibBytes = 0;
        for (int run = 0; run < runs; ++run) {
            QByteArray png;
            QBuffer out(&png);
            out.open(QIODevice::WriteOnly);
            QElapsedTimer clock;
            clock.start();
            if (!qvrt::PngWriter::write(image, 7559, out)) return 1;
            writerMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            writerBytes = png.size();
#ifdef QUORVEX_BENCH_LIBPNG
            clock.restart();
            libpngBytes = libpngFastest(image);
            libpngMs.push_back(double(clock.nsecsElapsed()) / 1e6);
#endif
            clock.restart();
            zlibBytes = zlibFastest(image, rows, packed);
            zlibMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        const std::string name = file.size() > 28 ? file.substr(file.size() - 28) : file;
        // "-" in libpng's columns when it was not built in.
        const auto column = [&](double value) {
            char text[32] = "-";
            if (!libpngMs.empty()) std::snprintf(text, sizeof text, "%.1f", value);
            return std::string(text);
        };
        std::printf("%-28s %9lld %9.1f %9s %9.1f %9.1f %9s %9.1f\n", name.c_str(),
                    static_cast<long long>(image.width()) * image.height(), Median(writerMs),
                    column(libpngMs.empty() ? 0.0 : Median(libpngMs)).c_str(), Median(zlibMs),
                    double(writerBytes) / 1024, column(double(libpngBytes) / 1024).c_str(),
                    double(zlibBytes) / 1024);
    }
    std::printf("zlib KB: the stream alone, without the PNG's chunks; libpng \"-\": built "
                "without libpng's headers\n");
    return 0;
}
