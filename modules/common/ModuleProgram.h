#pragma once
// The main block that the module programs QV_UDRE, QV_MONITOR and QV_LTC share: the
// argument test, the two passes over downloaded.lst, the console lines, the img folder,
// the failure lines and exit code 0. A module gives its name and four steps of its own:
// creating its tables, decoding a line, processing and charting.
//
// Console lines end with CR LF and are flushed one by one, since the main program shows
// them as they come through a pipe; a closed pipe is a failed write, not a signal.
#include "modules/common/FastCorrections.h" // LineOutcome
#include "modules/common/MessageFile.h"
#include "modules/common/QuorvelFunctions.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QApplication;

namespace qv::modules {

// The console of a module program.
class Console {
public:
    explicit Console(std::FILE *out) : out_(out) {}
    // Writes one line with CR LF and flushes it. Throws FileError when that fails.
    void Line(std::string_view text);
    // As Line, but a failure is ignored: for the failure lines themselves.
    void LineNoThrow(std::string_view text) noexcept;

private:
    std::FILE *out_;
};

struct ModuleProgram {
    std::string name;                 // "QV_UDRE": the start of the progress lines
    bool printFailureMessage = false; // print a failure's own text before "ERROR: Processing aborted"

    // Between the passes: the run's mask (found or not) and the rows to reserve, the most
    // that the listed files can give (MostRows with kShortestDecodedLine).
    std::function<void(const PrnMask &mask, std::size_t reservedRows)> createTables;
    // Pass 2, every line of every listed file until the first error line of the list;
    // throws ConvertError for a line whose time stamp or type is not a number.
    std::function<LineOutcome(std::string_view line)> decodeLine;
    // After pass 2 (may be empty).
    std::function<void()> processData;
    // After img exists: draws and saves the charts, printing a line after each.
    std::function<void(Console &console)> drawCharts;
};

// A line of downloaded.lst that starts exactly with "ERROR:".
bool IsErrorLine(std::string_view line);

// After the message files: one line with the number of message lines left out because
// their hexadecimal text is damaged; nothing when there were none.
void ReportDamagedLines(Console &console, const std::string &name, int damaged);

// Message times that step back: a line stamped earlier than the line read before it, in
// the order of the list and of the lines (a recording that holds an hour twice, files
// listed out of order). Every line is handed over after it has been decoded, when its
// time stamp is known to be valid.
class TimeStepBacks {
public:
    // The file whose lines come next, by its name in the list; its lines count from 1.
    void StartFile(std::string_view file);
    void Next(std::string_view line);
    int Count() const { return count_; }
    // One line with the number of steps back and where the first is (file, line and
    // both times); nothing when the time never stepped back.
    void Report(Console &console, const std::string &name) const;

private:
    using Stamp = std::array<char, 12>; // the digits of YY MM DD HH MM SS, in that order
    Stamp last_{};
    bool haveLast_ = false;
    std::string file_;
    int line_ = 0;
    int count_ = 0;
    std::string firstFile_;
    int firstLine_ = 0;
    Stamp firstFrom_{}, firstTo_{};
};

// A run that draws nothing says why in one line: the messages the period lacked (no
// mask found, and no line of the kinds the charts are made of: hasData false, data names
// them), or, when it held both, the reason given. It is no error: the period holds
// nothing to draw, and the main program then reports that no results are plotted.
void ReportNoGraph(Console &console, const std::string &name, const PrnMask &mask, bool hasData,
                   const std::string &data, const std::string &reason);

// A PRN with three digits ("%.3d"): 7 gives "007".
std::string Prn3(int prn);

// The files of downloaded.lst: how many (every line but the error lines) and their bytes.
struct ListedFiles {
    int count = 0;
    std::uintmax_t bytes = 0;
};

// Pass 1 over the text of downloaded.lst: counts the listed files and their bytes, makes
// sure each one opens (FileError otherwise) and takes the mask from the first type 1
// line of the run; type 1 lines passed over for damaged text are added to damaged.
ListedFiles CountFilesAndFindMask(std::string_view list, PrnMask &mask, int &damaged);

// The shortest message line that a decoder turns into a row, with its line end: columns
// 1-22, a type of one digit, a blank and the hexadecimal digits read.
constexpr std::size_t kShortestDecodedLine = 22 + 1 + 1 + MessageBits::kDigitsRead + 1;

// The most lines of at least shortestLine bytes (line end included; the last line of a
// file may lack it) that the listed files can hold. Reserving this many rows up front
// costs the same however the lines are split into files, and the tables never grow.
std::size_t MostRows(const ListedFiles &files, std::size_t shortestLine);

// What a module program sets up before its first line: a closed console pipe becomes a
// failed write instead of a signal, and the application object that the off-screen
// charts need is created on the offscreen platform, with Qt's own diagnostics kept off
// the console. Returns null when an application object exists already (a test's).
std::unique_ptr<QApplication> StartModuleApplication(int &argc, char **argv);

// The last lines of a run that failed, for the failure being handled (call it in a catch
// block): "ERROR: File not found, processing aborted" for a text file or the console;
// for a chart that could not be written, the file and the system's reason, then
// "ERROR: Processing aborted"; for any other failure "ERROR: Processing aborted", after
// the failure's own text when printFailureMessage is set.
void ReportFailure(Console &console, bool printFailureMessage) noexcept;

// Runs a module program in the current directory and returns its exit code, always 0.
// With any argument it does nothing. out is the console (standard output by default).
int RunModule(int argc, char **argv, const ModuleProgram &program, std::FILE *out = stdout);

} // namespace qv::modules
