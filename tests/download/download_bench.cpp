// Speed of the download stand-in over a long period on a small archive: a few hours hold
// messages, nearly all of the period's 850,000 hours are missing. And its failure, which
// judges the archive as QV_broadcast does before it advises, on the sample's archive and on
// a folder of a year of recordings.
#include "standins/broadcast/BroadcastArchive.h"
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

// A period after the archive's last hour, in a working folder whose archive/ is the sample's
// as the run command leaves it (26 hours of five GEOs) or a link to a year of recordings.
void StalePeriod(benchmark::State &state, bool recordings)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    WriteFile("Tarsel_download.cfg", "192.0.2.10\r\nPRN120\r\n0\r\n");
    if (recordings) {
        for (int hour = 0; hour < 365 * 24; ++hour)
            WriteFile("recorded/" + tarsel::ArchivePath(120, Utc(2023, 1, 0).addSecs(3600LL * hour)),
                      QByteArray(2000, 'm'));
        QFile::link(work.filePath("recorded"), "archive");
    } else {
        qv::broadcast::ArchiveRequest sample;
        sample.firstHour = Utc(2024, 100, 0).toSecsSinceEpoch();
        qv::broadcast::WriteArchive(sample);
    }
    std::FILE *out = std::fopen("/dev/null", "w");
    const QStringList period = {"LAST", "2"};
    for (auto _ : state) {
        if (tarsel::Run(period, Utc(2024, 130, 0), out) != 1)
            state.SkipWithError("the download did not fail");
    }
    std::fclose(out);
    QDir::setCurrent(previous);
}
BENCHMARK_CAPTURE(StalePeriod, OnTheSampleArchive, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StalePeriod, OnAYearOfRecordings, true)->Unit(benchmark::kMillisecond);

} // namespace
