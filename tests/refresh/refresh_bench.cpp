// A day of one GEO's messages (86,400 lines, one a second) recorded and analysed as
// QV_MT_Refresh does before it draws its charts.
#include "modules/common/MessageFile.h"
#include "modules/refresh/MessageRecords.h"
#include "standins/broadcast/BroadcastModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using namespace qv::refresh;

// A day of the sample broadcast of one GEO: every second's message, none lost.
const std::string &DayText() {
    // The text is built once, on the first call, and kept for every later call and benchmark; each
    // of the 86,400 lines ends in "\r\n".
    static const std::string text = [] {
        const qv::broadcast::GeoBroadcast geo(120, 1);
        const qv::broadcast::Seconds start = qv::broadcast::HourStart(2024, 122, 0);
        std::string t;
        for (qv::broadcast::Seconds s = 0; s < 86400; ++s)
            t += geo.LineAt(start + s) + "\r\n";
        return t;
    }();
    return text;
}

MessageRecords RecordDay() {
    MessageRecords records;
    // 24 × 4680 is 112,320 record slots, more than the 86,400 lines.
    records.Reserve(24 * 4680);
    qv::modules::ForEachLine(DayText(), [&](std::string_view line) {
        // The rule is applied to every line with mask IODP 0, and the result of each call is
        // ignored; the callback returns true for every line.
        records.RecordWithType0Rule(line, 0);
        return true;
    });
    return records;
}

void RecordDayOfMessages(benchmark::State &state) {
    // Counting the "\n" endings checks that the sample day really has one line per second.
    if (std::count(DayText().begin(), DayText().end(), '\n') != 86400)
        state.SkipWithError("the sample day is not 86,400 lines");
    for (auto _ : state) {
        MessageRecords records = RecordDay();
        benchmark::DoNotOptimize(records.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 86400);
}
BENCHMARK(RecordDayOfMessages)->Unit(benchmark::kMillisecond);

void RecordAndAnalyseDayOfMessages(benchmark::State &state) {
    // Building the text here keeps its one-time cost out of the timed loop.
    DayText();
    for (auto _ : state) {
        MessageRecords records = RecordDay();
        int points = 0;
        for (const int t : records.MessageTypes())
            if (IsAnalysedType(t))
                points += records.AnalyseIntervals(t).Count();
        for (const int group : {UdreiGroup, FastCorrectionGroup, LongTermGroup})
            points += records.AnalyseIntervals(group).Count();
        // Every analysed type, each of the three groups and the fast correction limits add to the
        // point count, so DoNotOptimize has all the work to keep.
        points += records.FastCorrectionLimits().Count();
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * 86400);
}
BENCHMARK(RecordAndAnalyseDayOfMessages)->Unit(benchmark::kMillisecond);

} // namespace
