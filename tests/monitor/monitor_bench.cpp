// A day of one GEO's messages through QV_MONITOR's decoding, and the all-PRN chart of it.
#include "modules/monitor/MonitorModule.h"
#include "tests/monitor/DayOfMessages.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qv;

// Builds the 51-PRN mask that the day's type 1 messages carry, with IODP 1 and marked found, so
// the tables match the lines decoded.
modules::PrnMask DayMask()
{
    modules::PrnMask mask;
    mask.prns = testing::DayMaskPrns();
    mask.iodp = 1;
    mask.found = true;
    return mask;
}

const std::vector<std::string> &Day()
{
    // Generated once, on first use, and shared by both benchmarks, so building the 86,400 lines is
    // never timed.
    static const std::vector<std::string> day = testing::DayOfMessages();
    return day;
}

void BM_MonitorDecodeDay(benchmark::State &state)
{
    const auto &day = Day();
    for (auto _ : state) {
        // A fresh module each iteration starts with empty tables, so table creation is part of the
        // time.
        monitor::MonitorModule module;
        module.CreateTables(DayMask(), 3000);
        for (const std::string &line : day)
            module.DecodeUdreis(line);
        benchmark::DoNotOptimize(module.Table().RowCount());
    }
    // Items are lines decoded: 86,400 per iteration.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(day.size()));
}
BENCHMARK(BM_MonitorDecodeDay)->Unit(benchmark::kMillisecond);

void BM_MonitorAllPrnChart(benchmark::State &state)
{
    // Decoding happens once, outside the loop, so only the chart drawing is timed.
    monitor::MonitorModule module;
    module.CreateTables(DayMask(), 3000);
    for (const std::string &line : Day())
        module.DecodeUdreis(line);
    // Counts the cells that hold a UDREI, skipping kNoUdrei; slots run from 1 to SlotCount.
    std::int64_t points = 0;
    for (int row = 0; row < module.Table().RowCount(); ++row)
        for (int slot = 1; slot <= module.Table().SlotCount(); ++slot)
            points += module.Table().Udrei(row, slot) != modules::FastCorrectionTable::kNoUdrei;
    QTemporaryDir dir;
    for (auto _ : state)
        module.PlotAllPrnStatus("Monitoring status of all PRN", dir.filePath("all.bmp"));
    state.counters["points"] = double(points);
}
BENCHMARK(BM_MonitorAllPrnChart)->Unit(benchmark::kMillisecond);

} // namespace
