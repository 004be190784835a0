// A picked 12-megapixel phone photo (4000 × 3000, stored sideways with its EXIF orientation)
// copied beside a report: turned upright, narrowed to 2000 pixels and encoded at quality 75.
// Counters give the sizes in and out; PlainCopy is the byte copy the photo used to get, for scale.
// Figures of one run (2 cores): 129 ms, 3745 kB in, 424 kB out, 2000 × 2667; decoding the
// whole picture first takes 557 ms; the byte copy 13 ms.

#include "features/reports/data/report_media_folder.h"
#include "platform/images/photo_copy.h"
#include "../tests/features/reports/data/photo_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zendrel;

namespace {

QTemporaryDir *folder = nullptr;

const QString &cameraPhoto()
{
    static const QString path = [] {
        const QString p = folder->filePath(QStringLiteral("IMG_4000x3000.JPG"));
        if (!test::writeCameraJpeg(p, test::photoLike(4000, 3000), 6))
            throw std::runtime_error("could not write the camera photo");
        return p;
    }();
    return path;
}

void BM_CopyPhoto(benchmark::State &state)
{
    const QString source = cameraPhoto();
    const QString target = folder->filePath(QStringLiteral("copy.jpg"));
    for (auto _ : state) {
        QFile::remove(target);
        const PhotoCopyResult result = copyPhoto(source, target, ReportMediaFolder::photoLimits());
        if (!result.error.isEmpty() || !result.reencoded)
            state.SkipWithError("the photo was not encoded again");
    }
    const QSize size = QImageReader(target).size();
    state.counters["in_kB"] = double(QFileInfo(source).size()) / 1024;
    state.counters["out_kB"] = double(QFileInfo(target).size()) / 1024;
    state.counters["out_w"] = size.width();
    state.counters["out_h"] = size.height();
}

// The same result the straightforward way: the whole picture decoded, then scaled down. Shows
// what decoding at the reduced size saves.
void BM_CopyPhoto_Part_FullDecode(benchmark::State &state)
{
    const QString source = cameraPhoto();
    const QString target = folder->filePath(QStringLiteral("full.jpg"));
    for (auto _ : state) {
        QImageReader reader(source);
        reader.setAutoTransform(true);
        const QImage upright = reader.read();
        const QImage narrow = upright.scaledToWidth(ReportMediaFolder::photoLimits().maxWidth, Qt::SmoothTransformation);
        if (!narrow.save(target, "JPEG", ReportMediaFolder::photoLimits().quality))
            state.SkipWithError("could not write");
    }
    state.counters["out_kB"] = double(QFileInfo(target).size()) / 1024;
}

void BM_PlainCopy(benchmark::State &state)
{
    const QString source = cameraPhoto();
    const QString target = folder->filePath(QStringLiteral("plain.jpg"));
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(source, target))
            state.SkipWithError("copy failed");
    }
    state.counters["out_kB"] = double(QFileInfo(target).size()) / 1024;
}

} // namespace

BENCHMARK(BM_CopyPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPhoto_Part_FullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
