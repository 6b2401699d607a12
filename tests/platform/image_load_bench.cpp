// What the viewer's load of one graph costs, and the part of it that checks the file is
// whole: a graph of the largest View menu box (1201 x 900) as the modules write it, and one
// of that size in run-length form, whose stream the check walks.
#include "platform/image/Bitmap.h"
#include "platform/image/WholeImage.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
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
        benchmark::DoNotOptimize(qv::CheckImageWhole(file));
}
BENCHMARK(CheckGraphWhole)->Unit(benchmark::kMicrosecond);

// 8 bits, 1201 x 900, every row eleven runs of 100 pixels and an absolute run of 101.
const QString &RunLengthGraphPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const int width = 1201, height = 900;
        QByteArray stream;
        for (int y = 0; y < height; ++y) {
            for (int run = 0; run < 11; ++run)
                stream += QByteArray(1, char(100)) + char(run);
            stream += QByteArray(1, '\0') + char(101) + QByteArray(102, char(y)); // padded to even
            stream += QByteArray(2, '\0');
        }
        stream += QByteArray("\x00\x01", 2);
        QByteArray file(54 + 1024, '\0');
        uchar *p = reinterpret_cast<uchar *>(file.data());
        p[0] = 'B', p[1] = 'M';
        qToLittleEndian<quint32>(quint32(file.size() + stream.size()), p + 2);
        qToLittleEndian<quint32>(54 + 1024, p + 10);
        qToLittleEndian<quint32>(40, p + 14);
        qToLittleEndian<qint32>(width, p + 18);
        qToLittleEndian<qint32>(height, p + 22);
        qToLittleEndian<quint16>(1, p + 26);
        qToLittleEndian<quint16>(8, p + 28);
        qToLittleEndian<quint32>(1, p + 30);
        qToLittleEndian<quint32>(quint32(stream.size()), p + 34);
        const QString p2 = dir.path() + QStringLiteral("/graph.bmp");
        QFile out(p2);
        out.open(QIODevice::WriteOnly);
        out.write(file + stream);
        return p2;
    }();
    return path;
}

void CheckRunLengthGraphWhole(benchmark::State &state)
{
    QFile file(RunLengthGraphPath());
    file.open(QIODevice::ReadOnly);
    if (qv::CheckImageWhole(file))
        state.SkipWithError("the graph is not whole");
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::CheckImageWhole(file));
}
BENCHMARK(CheckRunLengthGraphWhole)->Unit(benchmark::kMicrosecond);

} // namespace
