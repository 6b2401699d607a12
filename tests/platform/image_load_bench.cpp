// What the viewer's load of one graph costs, and the part of it that checks the file is
// whole: a graph of the largest View menu box (1201 x 900) as the modules write it.
#include "platform/image/Bitmap.h"
#include "platform/image/WholeImage.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString &GraphPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage graph(1201, 900, QImage::Format_RGB32);
        graph.fill(Qt::white);
        const QString p = dir.path() + QStringLiteral("/graph.bmp");
        qv::SaveBitmapFile(graph, p, qv::AtLink::Replace);
        return p;
    }();
    return path;
}

void LoadGraph(benchmark::State &state)
{
    const QString &path = GraphPath();
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::LoadBitmapFile(path));
}
BENCHMARK(LoadGraph)->Unit(benchmark::kMillisecond);

void CheckGraphWhole(benchmark::State &state)
{
    QFile file(GraphPath());
    file.open(QIODevice::ReadOnly);
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::ImageCutShort(file));
}
BENCHMARK(CheckGraphWhole)->Unit(benchmark::kMicrosecond);

} // namespace
