// Decoding throughput of message lines, and a whole QV_UDRE run over a day of one GEO's
// messages: 24 hourly files of 3600 lines, 40 satellites in the mask, all charts.
#include "modules/udre/UdreModule.h"
#include "standins/broadcast/SbasEncoder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace sbas = qv::sbas;
using qv::modules::FastCorrectionTable;

constexpr int kSatellites = 40;

std::vector<int> MaskPrns()
{
    std::vector<int> prns;
    for (int p = 1; p <= 32; ++p)
        if (p != 13 && p != 27)
            prns.push_back(p); // 30 GPS satellites
    for (int p = 120; prns.size() < kSatellites; p += 2)
        prns.push_back(p); // and SBAS GEOs: 40 in all
    return prns;
}

// One message of a second of the day, in a 12-second cycle like a GEO's schedule: the
// four fast-correction blocks twice, long-term corrections, ionospheric delays, the
// integrity message and the mask once a minute.
sbas::MessageFields MessageAt(int second, std::mt19937 &random)
{
    auto fast = [&](int type) {
        sbas::FastCorrections f;
        f.type = type;
        f.iodp = 1;
        for (int i = 0; i < 13; ++i) {
            f.corrections[std::size_t(i)] = int(random() % 400) - 200;
            f.udreis[std::size_t(i)] = random() % 50 == 0 ? 14 + int(random() % 2) : int(random() % 12);
        }
        return f;
    };
    switch (second % 12) {
    case 0:
        if (second % 60 == 0)
            return sbas::PrnMask{MaskPrns(), 1};
        return sbas::LongTermCorrections{};
    case 1: case 6: return fast(2);
    case 2: case 7: return fast(3);
    case 3: case 8: return fast(4);
    case 4: case 9: {
        sbas::MixedCorrections m;
        m.iodp = 1;
        m.blockId = 3;
        for (int i = 0; i < 6; ++i)
            m.corrections[std::size_t(i)] = int(random() % 400) - 200, m.udreis[std::size_t(i)] = int(random() % 12);
        return m;
    }
    case 5: {
        sbas::IntegrityInformation info;
        for (auto &u : info.udreis)
            u = int(random() % 12);
        return info;
    }
    case 10: return sbas::IonosphericDelays{};
    default: return sbas::DegradationFactors{};
    }
}

// A day of lines, made once per process.
const std::vector<std::string> &DayOfLines()
{
    static const std::vector<std::string> lines = [] {
        std::mt19937 random(42);
        std::vector<std::string> day;
        day.reserve(86400);
        for (int s = 0; s < 86400; ++s)
            day.push_back(sbas::MessageLine(120, {2024, 5, 2, s / 3600, s / 60 % 60, s % 60}, MessageAt(s, random)));
        return day;
    }();
    return lines;
}

void BM_DecodeLines(benchmark::State &state)
{
    const auto &day = DayOfLines();
    for (auto _ : state) {
        FastCorrectionTable table(kSatellites, true, 24 * 3000);
        for (const std::string &line : day)
            table.DecodeLine(line, 1);
        benchmark::DoNotOptimize(table.RowCount());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(day.size()));
}
BENCHMARK(BM_DecodeLines)->Unit(benchmark::kMillisecond);

// The whole program in a working folder of hourly files: list passes, decoding, the
// distribution and both charts of every satellite.
void BM_WholeDayRun(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    {
        const auto &day = DayOfLines();
        std::ofstream list(folder / "downloaded.lst", std::ios::binary);
        for (int h = 0; h < 24; ++h) {
            const std::string name = "h" + std::to_string(h) + ".ems";
            std::ofstream file(folder / name, std::ios::binary);
            for (int s = 0; s < 3600; ++s)
                file << day[std::size_t(h * 3600 + s)] << "\r\n";
            list << name << "\r\n";
        }
    }
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    std::FILE *console = std::fopen("/dev/null", "w");
    char name[] = "QV_UDRE";
    char *argv[] = {name, nullptr};
    int charts = 0;
    for (auto _ : state) {
        qv::udre::UdreRun run;
        qv::modules::RunModule(1, argv, qv::udre::MakeUdreProgram(run), console);
        charts = 0;
        for (int slot = 1; slot <= run.Mask().Count(); ++slot)
            charts += 2 * run.IsMonitored(run.Mask().Prn(slot));
    }
    std::fclose(console);
    std::filesystem::current_path(old);
    state.counters["charts"] = charts;
}
BENCHMARK(BM_WholeDayRun)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
