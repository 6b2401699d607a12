#include "modules/refresh/RefreshProgram.h"

#include "modules/common/ModuleProgram.h"
#include "modules/refresh/Graphics1.h"
#include "modules/refresh/MessageRecords.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace qv::refresh {

namespace {

using modules::Console;

const char *const Name = "QV_MT_Refresh";

void PrintAbout(Console &console) {
    for (const char *line :
         {"", "Quorvel", "*********", "", "Module for the computation of Halcyra messages update interval",
          " ", "April 2004"})
        console.LineNoThrow(line);
}

QString ChartFile(const QString &suffix) {
    return "img/QV_MT_Refresh_" + suffix + ".bmp";
}

// One chart per analysed type present, ascending. Type 17's line waits for type 18's, so
// that the pair is announced together; a type 18 without a type 17 has no line. The
// charts without any interval are added to empty.
void ChartTypes(const MessageRecords &records, Console &console, std::vector<std::string> &empty) {
    bool type17Done = false, pairPrinted = false;
    for (const int t : records.MessageTypes()) {
        if (!IsAnalysedType(t))
            continue;
        const IntervalSeries series = records.AnalyseIntervals(t);
        if (t == 17)
            type17Done = true;
        if (t != 17 && t != 18)
            console.Line("MT " + std::to_string(t) + " OK");
        if (t == 18 && type17Done) {
            console.Line("MT 17 OK");
            pairPrinted = true;
            console.Line("MT 18 OK");
        }
        PlotIntervals(records, series, QString("Update intervals of MT %1").arg(t),
                      ChartFile(QString::asprintf("%.2d", t)), IntervalLimit(t));
        if (series.Count() == 0)
            empty.push_back("MT " + std::to_string(t));
    }
    if (type17Done && !pairPrinted)
        console.Line("MT 17 OK");
}

// name is the group as its chart's title names it.
void ChartGroup(const MessageRecords &records, Console &console, int code, const std::string &name,
                const char *suffix, const char *done, std::vector<std::string> &empty) {
    const IntervalSeries series = records.AnalyseIntervals(code);
    PlotIntervals(records, series, QString::fromStdString("Update intervals of " + name), ChartFile(suffix),
                  IntervalLimit(code));
    console.Line(done);
    if (series.Count() == 0)
        empty.push_back(name);
}

// The charts drawn without any interval, named in one line; nothing when there are none.
void ReportEmptyCharts(Console &console, const std::vector<std::string> &empty) {
    if (empty.empty())
        return;
    std::string names;
    for (const std::string &name : empty)
        names += (names.empty() ? "" : ", ") + name;
    console.Line(std::string(Name) + ": No update interval in the charts of " + names);
}

} // namespace

bool ReadMessageFiles(std::string_view list, MessageRecords &records, Console &console, int &damaged,
                      modules::TimeStepBacks &stepBacks) {
    // Every listed file must open; the first type 1 line gives the mask IODP by which
    // type 0 messages are judged.
    modules::PrnMask mask;
    int passedOver = 0;
    const modules::ListedFiles files = modules::CountFilesAndFindMask(list, mask, passedOver);
    const int listed = files.count;
    records.Reserve(modules::MostRows(files, ShortestRecordedLine));

    bool reading = true;
    int read = 0;
    modules::ForEachLine(list, [&](std::string_view entry) {
        if (modules::IsErrorLine(entry))
            reading = false;
        if (!reading) {
            console.Line("ERROR: No input data available");
            return true;
        }
        const std::string data = modules::ReadWholeFile(std::string(entry));
        console.Line(std::string(Name) + ": Reading file " + std::to_string(++read) + " / " +
                     std::to_string(listed));
        stepBacks.StartFile(entry);
        modules::ForEachLine(data, [&](std::string_view line) {
            if (!records.RecordWithType0Rule(line, mask.iodp))
                ++damaged;
            stepBacks.Next(line);
            return true;
        });
        return true;
    });
    return reading;
}

RefreshArguments ParseArguments(int argc, char **argv) {
    RefreshArguments args;
    if (argc > 2)
        args.about = true;
    else if (argc == 2)
        args.gapLimit = modules::SignedDecimalToInt(argv[1]);
    return args;
}

int RunRefresh(int argc, char **argv, std::FILE *out) {
    Console console(out);
    int appArgc = argc;
    std::unique_ptr<QApplication> app;
    try {
        // Read before the application object, which takes its own options out of argv.
        const RefreshArguments args = ParseArguments(argc, argv);
        if (args.about) {
            PrintAbout(console);
            return 0;
        }
        app = modules::StartModuleApplication(appArgc, argv);
        MessageRecords records;
        records.SetGapLimit(args.gapLimit);

        const std::string list = modules::ReadWholeFile("downloaded.lst");
        console.Line(" ");
        console.Line(std::string(Name) + ": Reading input file(s)...");

        int damaged = 0;
        modules::TimeStepBacks stepBacks;
        // Files before an error line were read, but a run with a gap in its list is not
        // analysed.
        if (!ReadMessageFiles(list, records, console, damaged, stepBacks))
            return 0;

        modules::ReportDamagedLines(console, Name, damaged);
        stepBacks.Report(console, Name);
        console.Line("Processing messages...");
        std::vector<std::string> empty;
        ChartTypes(records, console, empty);
        ChartGroup(records, console, UdreiGroup, "UDREIs", "UD", "UDREI OK", empty);
        ChartGroup(records, console, FastCorrectionGroup, "Fast Corrections", "FC", "Fast Corrections OK", empty);
        ChartGroup(records, console, LongTermGroup, "Long Term Corrections", "SC", "Long Term Corrections OK",
                   empty);
        ReportEmptyCharts(console, empty);
        console.Line(std::string(Name) + ": Processing finished");
        console.Line(" ");
    } catch (...) {
        modules::ReportFailure(console, false);
    }
    return 0;
}

} // namespace qv::refresh
