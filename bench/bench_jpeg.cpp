// The JPEG encoder on a full-HD picture, against Qt's own JPEG writer at the same quality.

#include "bench/BenchSupport.h"
#include "editor/cImage.h"
#include "editor/cJpeg.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

// 1920 x 1080: smooth colour gradients with some grain, and sharp-edged bars as in a screenshot.
const cImage& Picture() {
    static const cImage image = [] {
        QImage picture(1920, 1080, QImage::Format_RGB888);
        QRandomGenerator random(36);
        for (int y = 0; y < picture.height(); ++y) {
            uchar* line = picture.scanLine(y);
            for (int x = 0; x < picture.width(); ++x) {
                const int grain = int(random.bounded(17)) - 8;
                const bool bar = (x / 160 + y / 90) % 5 == 0 && (y % 90) < 30;
                const int r = bar ? 20 : int(128 + 100 * std::sin(x / 300.0)) + grain;
                const int g = bar ? 20 : int(128 + 100 * std::cos(y / 200.0)) + grain;
                const int b = bar ? 230 : (x + y) * 255 / 3000 + grain;
                *line++ = uchar(std::clamp(r, 0, 255));
                *line++ = uchar(std::clamp(g, 0, 255));
                *line++ = uchar(std::clamp(b, 0, 255));
            }
        }
        cImage held;
        qint16 bits = 0;
        held.CopyStdPicture(picture, bits);
        return held;
    }();
    return image;
}

// The machine the figures come from is shared: the fastest of the repetitions is the figure to quote.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

QString NextFile(const QTemporaryDir& dir) {
    static int n = 0;
    return dir.path() + QStringLiteral("/%1.jpg").arg(++n);
}

void Sample(cJpeg& jpeg, benchmark::State& state) {
    const cImage& picture = Picture();
    if (jpeg.SampleHDC(picture.hDC(), picture.Width(), picture.Height(), 0, 0) != 0)
        state.SkipWithError("SampleHDC failed");
}

void Remove(const QString& file, benchmark::State& state) {
    state.PauseTiming();
    state.counters["file_KiB"] = double(QFileInfo(file).size()) / 1024.0;
    QFile::remove(file);
    state.ResumeTiming();
}

// What the pasted-picture route does: sample the picture and write the file.
void BM_JpegSampleAndSave(benchmark::State& state) {
    Picture();
    QTemporaryDir dir;
    for (auto _ : state) {
        cJpeg jpeg;
        jpeg.setQuality(qint32(state.range(0)));
        Sample(jpeg, state);
        const QString file = NextFile(dir);
        if (jpeg.SaveFile(file) != 0)
            state.SkipWithError("SaveFile failed");
        Remove(file, state);
    }
}
BENCHMARK(BM_JpegSampleAndSave)
    ->ArgName("quality")
    ->ComputeStatistics("min", Fastest)
    ->Arg(100)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond);

void BM_JpegSampleHDC(benchmark::State& state) {
    Picture();
    cJpeg jpeg;
    jpeg.setQuality(qint32(state.range(0)));
    for (auto _ : state)
        Sample(jpeg, state);
}
BENCHMARK(BM_JpegSampleHDC)
    ->ArgName("quality")
    ->ComputeStatistics("min", Fastest)
    ->Arg(100)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond);

void BM_JpegSaveFile(benchmark::State& state) {
    QTemporaryDir dir;
    cJpeg jpeg;
    jpeg.setQuality(qint32(state.range(0)));
    Sample(jpeg, state);
    for (auto _ : state) {
        const QString file = NextFile(dir);
        if (jpeg.SaveFile(file) != 0)
            state.SkipWithError("SaveFile failed");
        Remove(file, state);
    }
}
BENCHMARK(BM_JpegSaveFile)
    ->ArgName("quality")
    ->ComputeStatistics("min", Fastest)
    ->Arg(100)
    ->Arg(75)
    ->Unit(benchmark::kMillisecond);

// The reference: Qt's JPEG writer on the same picture, to a file; with range(1) the file is also
// flushed to the disk, as SaveFile does before it renames its file into place.
void BM_QtJpegWriter(benchmark::State& state) {
    const QImage& picture = Picture().hDC();
    QTemporaryDir dir;
    for (auto _ : state) {
        const QString file = NextFile(dir);
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(int(state.range(0)));
        if (!writer.write(picture))
            state.SkipWithError("QImageWriter failed");
        out.flush();
        if (state.range(1) != 0)
            ::fsync(out.handle());
        out.close();
        Remove(file, state);
    }
}
BENCHMARK(BM_QtJpegWriter)
    ->ArgNames({"quality", "fsync"})
    ->ComputeStatistics("min", Fastest)
    ->Args({100, 0})
    ->Args({75, 0})
    ->Args({100, 1})
    ->Args({75, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
