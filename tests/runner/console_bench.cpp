// A child's output reaching the Status memo as the runner shows it: 256-byte pieces, each
// taken, shown and followed by the events it caused, in a memo of the main window's size.
// A long line without a line end must cost no more per byte than the same bytes in short
// lines.
#include "shell/ThreadConsole.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// What a child writes: bytes of text, the pattern repeated.
QByteArray Output(qsizetype bytes, const QByteArray &pattern)
{
    QByteArray out;
    out.reserve(bytes);
    while (out.size() < bytes)
        out += pattern;
    out.truncate(bytes);
    return out;
}

void ShowInPieces(benchmark::State &state, const QByteArray &output)
{
    for (auto _ : state) {
        qv::Memo memo;
        memo.resize(425, 249);
        memo.show();
        memo.Lines().Add(QStringLiteral("earlier"));
        ConsoleEcho echo;
        for (qsizetype at = 0; at < output.size(); at += 256) {
            ConsoleEcho::Show(memo.Lines(), echo.Take(output.mid(at, 256)));
            QCoreApplication::processEvents();
        }
        // The runner's last line, after the output has ended.
        memo.Lines().Add(QString());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(memo.Lines().Count());
    }
    state.SetBytesProcessed(state.iterations() * output.size());
}

// One line without a line end and without a blank, as a damaged file or a row of dots gives.
void BM_OpenLine(benchmark::State &state) { ShowInPieces(state, Output(state.range(0), "x")); }

// A progress count redrawn with lone CRs, which end no line of the memo.
void BM_LoneCarriageReturns(benchmark::State &state)
{
    ShowInPieces(state, Output(state.range(0), "\rQV_UDRE: message 004711 of 086400 read"));
}

// The same number of bytes in lines of 80 bytes, for comparison.
void BM_ShortLines(benchmark::State &state)
{
    ShowInPieces(state, Output(state.range(0), QByteArray(79, 'x') + '\n'));
}

BENCHMARK(BM_OpenLine)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoneCarriageReturns)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortLines)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
