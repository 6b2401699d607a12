// Speed of the download stand-in over a long period on a small archive: a few hours hold
// messages, nearly all of the period's 850,000 hours are missing.
#include "standins/download/TarselDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QDateTime Utc(int year, int day, int hour)
{
    return QDateTime(QDate(year, 1, 1).addDays(day - 1), QTime(hour, 0), Qt::UTC);
}

void PeriodOf2003To2100OnASmallArchive(benchmark::State &state)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    WriteFile("Tarsel_download.cfg", "192.0.2.10\r\nPRN120\r\n0\r\n");
    for (const QDateTime &hour : {Utc(2024, 100, 5), Utc(2024, 100, 6), Utc(2024, 101, 0), Utc(2025, 10, 3)})
        WriteFile("archive/" + tarsel::ArchivePath(120, hour), QByteArray(2000, 'm'));
    WriteFile("archive/" + tarsel::ArchivePath(122, Utc(2024, 100, 5)), "other GEO\r\n");
    std::FILE *out = std::fopen("/dev/null", "w");
    const QStringList period = {"PERIOD", "2003", "001", "00", "2100", "365", "23"};
    for (auto _ : state) {
        if (tarsel::Run(period, Utc(2024, 102, 0), out) != 0)
            state.SkipWithError("the download failed");
    }
    std::fclose(out);
    QDir::setCurrent(previous);
}
BENCHMARK(PeriodOf2003To2100OnASmallArchive)->Unit(benchmark::kMillisecond);

} // namespace
