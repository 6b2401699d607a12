#include "modules/refresh/RefreshProgram.h"

#include "modules/common/ModuleProgram.h"
#include "modules/refresh/Graphics1.h"
#include "modules/refresh/MessageRecords.h"

#include <QApplication>

#include <memory>
#include <string>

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
// that the pair is announced together; a type 18 without a type 17 has no line.
void ChartTypes(const MessageRecords &records, Console &console) {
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
    }
    if (type17Done && !pairPrinted)
        console.Line("MT 17 OK");
}

void ChartGroup(const MessageRecords &records, Console &console, int code, const char *title,
                const char *suffix, const char *done) {
    PlotIntervals(records, records.AnalyseIntervals(code), title, ChartFile(suffix), IntervalLimit(code));
    console.Line(done);
}

} // namespace

bool ReadMessageFiles(std::string_view list, MessageRecords &records, Console &console, int &damaged) {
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
        modules::ForEachLine(data, [&](std::string_view line) {
            if (!records.RecordWithType0Rule(line, mask.iodp))
                ++damaged;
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
        // Files before an error line were read, but a run with a gap in its list is not
        // analysed.
        if (!ReadMessageFiles(list, records, console, damaged))
            return 0;

        modules::ReportDamagedLines(console, Name, damaged);
        console.Line("Processing messages...");
        ChartTypes(records, console);
        ChartGroup(records, console, UdreiGroup, "Update intervals of UDREIs", "UD", "UDREI OK");
        ChartGroup(records, console, FastCorrectionGroup, "Update intervals of Fast Corrections", "FC",
                   "Fast Corrections OK");
        ChartGroup(records, console, LongTermGroup, "Update intervals of Long Term Corrections", "SC",
                   "Long Term Corrections OK");
        console.Line(std::string(Name) + ": Processing finished");
        console.Line(" ");
    } catch (...) {
        modules::ReportFailure(console, false);
    }
    return 0;
}

} // namespace qv::refresh
