// Encoding speed of the sample broadcast: one message, and one hour of one GEO.
#include "standins/broadcast/BroadcastModel.h"

#include <benchmark/benchmark.h>

using namespace qv::broadcast;

namespace {

const Seconds kHour = 1714651200; // 2024-05-02 12:00 UTC

void EncodeLongTermMessage(benchmark::State &state) {
    qv::sbas::LongTermCorrections m;
    m.first.a = {3, 17, -12, 40, 7, -100};
    m.second.velocityCode = 1;
    m.second.a = {9, 12, -1024, 1023, 7, -5};
    for (auto _ : state)
        benchmark::DoNotOptimize(qv::sbas::MessageHex(m));
}
BENCHMARK(EncodeLongTermMessage);

void GenerateHourOfOneGeo(benchmark::State &state) {
    const GeoBroadcast broadcast(120, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(broadcast.HourText(kHour));
}
BENCHMARK(GenerateHourOfOneGeo)->Unit(benchmark::kMillisecond);

} // namespace
