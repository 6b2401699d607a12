// A day of one GEO's messages (86,400 lines, one a second) recorded and analysed as
// QV_MT_Refresh does before it draws its charts.
#include "modules/common/MessageFile.h"
#include "modules/refresh/MessageRecords.h"
#include "standins/broadcast/SbasEncoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace sbas = qv::sbas;
using namespace qv::refresh;

constexpr int MaskSize = 40;

// Fast corrections every 6 s per block, the slower messages spread over the rest.
sbas::MessageFields MessageAt(int s) {
    switch (s % 6) {
    case 0:
    case 1:
    case 2: {
        sbas::FastCorrections m;
        m.type = 2 + s % 6;
        if (s % 600 == 0) // a GEO in test mode now and then
            return sbas::TestMessage{m};
        return m;
    }
    case 3: {
        sbas::MixedCorrections m;
        m.blockId = 3;
        m.longTerm.a.prnMaskNumber = 1 + s / 6 % MaskSize;
        m.longTerm.b.prnMaskNumber = 1 + (s / 6 + 20) % MaskSize;
        return m;
    }
    case 4:
        return sbas::IntegrityInformation{};
    default:
        break;
    }
    switch (s / 6 % 10) {
    case 0: {
        sbas::PrnMask m;
        for (int prn = 1; prn <= MaskSize; ++prn)
            m.prns.push_back(prn);
        return m;
    }
    case 1: {
        sbas::DegradationFactors m;
        m.indicators[std::size_t(s % MaskSize)] = s / 60 % 16;
        return m;
    }
    case 2:
        return sbas::GeoNavigation{};
    case 3:
        return sbas::DegradationParameters{};
    case 4: {
        sbas::IgpMask m;
        m.bandCount = 4;
        m.band = s / 60 % 4;
        return m;
    }
    case 5: {
        sbas::IonosphericDelays m;
        m.band = s / 60 % 4;
        m.block = s / 240 % 14;
        return m;
    }
    case 6: {
        sbas::LongTermCorrections m;
        m.first.a.prnMaskNumber = 1 + s / 60 % MaskSize;
        m.second.a.prnMaskNumber = 1 + (s / 60 + 7) % MaskSize;
        return m;
    }
    case 7:
        return s / 60 % 5 == 0 ? sbas::MessageFields(sbas::NetworkTime{})
                               : sbas::MessageFields(sbas::GeoAlmanacs{});
    case 8:
        return s / 60 % 2 ? sbas::MessageFields(sbas::ServiceMessage{})
                          : sbas::MessageFields(sbas::ClockEphemerisCovariance{});
    default:
        return sbas::NullMessage{};
    }
}

const std::string &DayText() {
    static const std::string text = [] {
        std::string t;
        for (int s = 0; s < 86400; ++s) {
            const sbas::MessageTime time{2024, 5, 1, s / 3600, s / 60 % 60, s % 60};
            t += sbas::MessageLine(120, time, MessageAt(s));
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

MessageRecords RecordDay() {
    MessageRecords records;
    records.Reserve(24 * 4680);
    qv::modules::ForEachLine(DayText(), [&](std::string_view line) {
        records.RecordWithType0Rule(line, 0);
        return true;
    });
    return records;
}

void RecordDayOfMessages(benchmark::State &state) {
    DayText();
    for (auto _ : state) {
        MessageRecords records = RecordDay();
        benchmark::DoNotOptimize(records.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 86400);
}
BENCHMARK(RecordDayOfMessages)->Unit(benchmark::kMillisecond);

void RecordAndAnalyseDayOfMessages(benchmark::State &state) {
    DayText();
    for (auto _ : state) {
        MessageRecords records = RecordDay();
        int points = 0;
        for (const int t : records.MessageTypes())
            if (IsAnalysedType(t))
                points += records.AnalyseIntervals(t).Count();
        for (const int group : {UdreiGroup, FastCorrectionGroup, LongTermGroup})
            points += records.AnalyseIntervals(group).Count();
        points += records.FastCorrectionLimits().Count();
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * 86400);
}
BENCHMARK(RecordAndAnalyseDayOfMessages)->Unit(benchmark::kMillisecond);

} // namespace
