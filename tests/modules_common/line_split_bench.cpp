// A day of one GEO's messages (86,400 lines, one a second) split into lines as the module
// programs read their message files, once for each kind of line end; and a damaged file
// that is one long run of CRs.
#include "modules/common/MessageFile.h"
#include "standins/broadcast/BroadcastModel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 86400;

struct LineEnd {
    const char *name;
    const char *text;
};
constexpr LineEnd kEnds[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}, {"CR CR LF", "\r\r\n"}};

std::string DayText(const char *end)
{
    const qv::broadcast::GeoBroadcast geo(120, 1);
    const qv::broadcast::Seconds start = qv::broadcast::HourStart(2024, 122, 0);
    std::string text;
    for (qv::broadcast::Seconds s = 0; s < kLines; ++s)
        text += geo.LineAt(start + s) + end;
    return text;
}

// state.range(0): the index of the line end in kEnds.
void SplitDay(benchmark::State &state)
{
    const LineEnd &end = kEnds[state.range(0)];
    state.SetLabel(end.name);
    const std::string text = DayText(end.text);
    for (auto _ : state) {
        std::size_t lines = 0, bytes = 0;
        qv::modules::ForEachLine(text, [&](std::string_view line) {
            ++lines;
            bytes += line.size();
            return true;
        });
        if (lines != kLines) {
            state.SkipWithError(("the day came out as " + std::to_string(lines) + " lines").c_str());
            return;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(SplitDay)->DenseRange(0, std::size(kEnds) - 1)->Unit(benchmark::kMicrosecond);

// A damaged file of 4 MB of CRs and nothing else: every CR ends an empty line, and the run
// is looked through once for an LF, not once for each CR.
void SplitRunOfLoneCrs(benchmark::State &state)
{
    const std::string text(std::size_t(4) << 20, '\r');
    for (auto _ : state) {
        std::size_t lines = 0;
        qv::modules::ForEachLine(text, [&](std::string_view) {
            ++lines;
            return true;
        });
        if (lines != text.size()) {
            state.SkipWithError(("the run came out as " + std::to_string(lines) + " lines").c_str());
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(SplitRunOfLoneCrs)->Unit(benchmark::kMillisecond);

} // namespace
