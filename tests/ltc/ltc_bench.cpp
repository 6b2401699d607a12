// A day of one GEO's messages through QV_LTC's decoding.
#include "modules/ltc/LtcModule.h"
#include "tests/monitor/DayOfMessages.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qv;

void BM_LtcDecodeDay(benchmark::State &state)
{
    // Built on the first call only, so later runs of the benchmark reuse the same lines and their
    // building is never timed.
    static const std::vector<std::string> day = testing::DayOfMessages();
    modules::PrnMask mask;
    mask.prns = testing::DayMaskPrns();
    mask.found = true;
    for (auto _ : state) {
        // A new module each iteration, so every pass decodes the whole day into fresh tables.
        ltc::LtcModule module;
        module.CreateTables(mask, 1000);
        for (const std::string &line : day)
            module.DecodeLine(line);
        benchmark::DoNotOptimize(module.Table().RowCount());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(day.size()));
}
BENCHMARK(BM_LtcDecodeDay)->Unit(benchmark::kMillisecond);

} // namespace
