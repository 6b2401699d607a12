/*
 * Runs one analysis module from start to finish. RunModule reads downloaded.lst and makes a first
 * pass over the listed files to add up their sizes and find the PRN mask. It then lets the program
 * size its tables, decodes every line of every file through the program's callbacks, and reports
 * damaged lines and backward time steps. Finally the data is processed and the charts are drawn
 * into img. Any exception ends the run with an ERROR line through ReportFailure, and the process
 * still returns 0.
 */
#include "modules/common/ModuleProgram.h"

#include "platform/core/ConsoleProgram.h"
#include "platform/core/FileWrite.h"

#include <QApplication>

#include <csignal>
#include <malloc.h>
#include <filesystem>
#include <memory>

namespace qv::modules {

namespace {

constexpr int kMallocThreshold = 32 << 20; // bytes; the largest that glibc's dynamic threshold reaches

} // namespace

ListedFiles CountFilesAndFindMask(std::string_view list, PrnMask &mask, int &damaged)
{
    ListedFiles listed;
    ForEachLine(list, [&](std::string_view entry) {
        // Error entries are skipped here, but in the decoding pass they stop the decoding.
        if (IsErrorLine(entry))
            return true;
        ++listed.count;
        const std::string path(entry);
        // Once a mask is found, later files are only checked and sized, not read. A missing file
        // still throws here, before any table is made.
        if (mask.found) {
            std::uintmax_t bytes = 0;
            if (!CanOpenFile(path, &bytes))
                throw FileError("cannot open " + path);
            listed.bytes += bytes;
            return true;
        }
        const std::string data = ReadWholeFile(path);
        listed.bytes += data.size();
        ForEachLine(data, [&](std::string_view line) {
            // An empty line ends the mask search within this file.
            if (line.empty())
                return false;
            if (GetMessageType(line) != 1)
                return true;
            // The first type 1 line that decodes ends the search. A damaged one is counted, and
            // the search goes on.
            if (DecodePrnMask(line, mask))
                return false;
            ++damaged;
            return true;
        });
        return true;
    });
    return listed;
}

// An upper bound on rows: each needs at least shortestLine bytes with its line end. Example: 2
// files totalling 1000 bytes with shortestLine 50 give (1000 + 2) / 50 = 20.
std::size_t MostRows(const ListedFiles &files, std::size_t shortestLine)
{
    // Each file's last line may do without its line end: one byte more per file.
    return std::size_t((files.bytes + std::uintmax_t(files.count)) / shortestLine);
}

std::unique_ptr<QApplication> StartModuleApplication(int &argc, char **argv)
{
    // With SIGPIPE ignored, writing to a closed console pipe makes fwrite fail, so Line throws
    // FileError instead of the process being killed.
    std::signal(SIGPIPE, SIG_IGN);
    // When an application already exists, nullptr is returned and the malloc settings are left as
    // they are.
    if (QCoreApplication::instance())
        return nullptr;
    // Each chart allocates and frees megabytes. glibc's own thresholds follow the largest
    // block freed so far, so a run would hand that memory back and fault it in again for
    // every chart, or not, depending on how its lines came split into files: fixed ones
    // keep it for the next chart in every run.
    mallopt(M_MMAP_THRESHOLD, kMallocThreshold);
    mallopt(M_TRIM_THRESHOLD, 2 * kMallocThreshold);
    PrepareOffscreenConsoleProgram();
    return std::make_unique<QApplication>(argc, argv);
}

void Console::Line(std::string_view text)
{
    // Each line gets CR LF and is flushed at once. A short write or a failed flush throws
    // FileError.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() ||
        std::fwrite("\r\n", 1, 2, out_) != 2 || std::fflush(out_) != 0)
        throw FileError("cannot write to the console");
}

void Console::LineNoThrow(std::string_view text) noexcept
{
    // This is used by the noexcept ReportFailure, so write errors are dropped here.
    try {
        Line(text);
    } catch (...) {
    }
}

bool IsErrorLine(std::string_view line)
{
    return line.starts_with("ERROR:");
}

void ReportDamagedLines(Console &console, const std::string &name, int damaged)
{
    if (damaged > 0)
        console.Line(name + ": Skipped " + std::to_string(damaged) +
                     " message line(s) whose hexadecimal text is damaged");
}

void TimeStepBacks::StartFile(std::string_view file)
{
    file_ = file;
    line_ = 0;
}

void TimeStepBacks::Next(std::string_view line)
{
    ++line_;
    // Columns 5-6, 8-9, ... 20-21: two digits each, largest unit first, so the digits
    // compare as the times do. (A decoded line also holds its type after column 22.)
    const auto at = [line](std::size_t column) { return column < line.size() ? line[column] : '0'; };
    Stamp stamp;
    for (std::size_t field = 0; field < 6; ++field) {
        stamp[2 * field] = at(4 + 3 * field);
        stamp[2 * field + 1] = at(5 + 3 * field);
    }
    if (haveLast_ && stamp < last_ && count_++ == 0) {
        firstFile_ = file_;
        firstLine_ = line_;
        firstFrom_ = last_;
        firstTo_ = stamp;
    }
    last_ = stamp;
    haveLast_ = true;
}

void TimeStepBacks::Report(Console &console, const std::string &name) const
{
    if (count_ == 0)
        return;
    const auto text = [](const Stamp &s) {
        const auto two = [&s](int field) { return std::string{s[std::size_t(2 * field)], s[std::size_t(2 * field + 1)]}; };
        // The year is printed as 20 followed by its two digits.
        return "20" + two(0) + "-" + two(1) + "-" + two(2) + " " + two(3) + ":" + two(4) + ":" + two(5);
    };
    console.Line(name + ": Message time steps back " + std::to_string(count_) + " time(s), first in " + firstFile_ +
                 " line " + std::to_string(firstLine_) + ": " + text(firstTo_) + " after " + text(firstFrom_));
}

void ReportNoGraph(Console &console, const std::string &name, const PrnMask &mask, bool hasData,
                   const std::string &data, const std::string &reason)
{
    std::string lacked;
    if (!mask.found)
        lacked = "no PRN mask (message type 1)";
    if (!hasData)
        lacked += (lacked.empty() ? "no " : " and no ") + data;
    console.Line(name + ": no graph drawn: " + (lacked.empty() ? reason : "the period holds " + lacked));
}

std::string Prn3(int prn)
{
    char text[16];
    // %.3d pads to three digits: 7 gives 007.
    std::snprintf(text, sizeof text, "%.3d", prn);
    return text;
}

void ReportFailure(Console &console, bool printFailureMessage) noexcept
{
    try {
        // This rethrows the exception being handled, so it must be called from inside a catch
        // block; with no active exception, std::terminate is called.
        throw;
    } catch (const FileError &) {
        console.LineNoThrow("ERROR: File not found, processing aborted");
    } catch (const FileWriteError &e) {
        // Without the cause the user could not tell a missing img folder from a full disk.
        console.LineNoThrow(e.what());
        console.LineNoThrow("ERROR: Processing aborted");
    } catch (const std::exception &e) {
        if (printFailureMessage)
            console.LineNoThrow(e.what());
        console.LineNoThrow("ERROR: Processing aborted");
    } catch (...) {
        console.LineNoThrow("ERROR: Processing aborted");
    }
}

int RunModule(int argc, char **argv, const ModuleProgram &program, std::FILE *out)
{
    // Any command-line argument makes the module return 0 at once, with no output.
    if (argc > 1)
        return 0;
    Console console(out);
    const std::string &name = program.name;
    int appArgc = argc;
    std::unique_ptr<QApplication> app;
    try {
        app = StartModuleApplication(appArgc, argv);

        const std::string list = ReadWholeFile("downloaded.lst");
        console.Line(" ");
        console.Line(name + ": Reading input file(s)...");

        PrnMask mask;
        int damaged = 0;
        const ListedFiles files = CountFilesAndFindMask(list, mask, damaged);
        const int listed = files.count;
        // The tables are sized once, before any line is decoded.
        program.createTables(mask, MostRows(files, kShortestDecodedLine));

        bool decoding = true;
        int read = 0;
        TimeStepBacks stepBacks;
        ForEachLine(list, [&](std::string_view entry) {
            // From the first error entry on, nothing more is decoded, and every error entry prints
            // its own line.
            if (IsErrorLine(entry)) {
                decoding = false;
                console.Line("ERROR: No input data available");
            } else if (decoding) {
                // listed excludes error entries, so the count matches the files actually read.
                console.Line(name + ": Reading file " + std::to_string(++read) + " / " + std::to_string(listed));
                const std::string data = ReadWholeFile(std::string(entry));
                stepBacks.StartFile(entry);
                ForEachLine(data, [&](std::string_view line) {
                    if (program.decodeLine(line) == LineOutcome::Damaged)
                        ++damaged;
                    // Every line passes through the time check, including lines that open no row.
                    stepBacks.Next(line);
                    return true;
                });
            }
            return true;
        });
        ReportDamagedLines(console, name, damaged);
        stepBacks.Report(console, name);

        console.Line(name + ": Processing data...");
        if (program.processData)
            program.processData();
        std::error_code ignored;
        // Errors are ignored here, so an img folder that already exists is fine.
        std::filesystem::create_directory("img", ignored);
        program.drawCharts(console);
        console.Line(name + ": Processing finished");
    } catch (...) {
        ReportFailure(console, program.printFailureMessage);
    }
    // Success and failure both return 0; the outcome is shown only in the console lines.
    return 0;
}

} // namespace qv::modules
