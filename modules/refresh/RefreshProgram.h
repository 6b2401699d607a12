#pragma once
// The main block of QV_MT_Refresh: the argument, three passes over downloaded.lst, the
// records of every message line, and one update-interval chart per analysed type and
// per correction group in img (which must exist).
#include "modules/refresh/MessageRecords.h"

#include "modules/common/ModuleProgram.h"

#include <cstdio>
#include <string_view>

namespace qv::refresh {

// The shortest message line that is recorded, with its line end: columns 1-22, a type of
// one digit and the blank after it. (A type 0 line recorded twice is far longer.)
constexpr std::size_t ShortestRecordedLine = 22 + 1 + 1 + 1;

// The passes over the text of downloaded.lst: the listed files counted and each one
// opened, the mask IODP taken from the first type 1 line, then every line of every file
// recorded, with a progress line per file, up to the first error line of the list, from
// which on each line of the list prints "ERROR: No input data available". Lines left out
// for damaged text are added to damaged, and every line read is handed to stepBacks. False
// when an error line stopped the reading. Throws FileError and ConvertError.
bool ReadMessageFiles(std::string_view list, MessageRecords &records, modules::Console &console,
                      int &damaged, modules::TimeStepBacks &stepBacks);

// What the command line asks for: with no argument a run with the default gap limit,
// with one a run with that gap limit, with more the about text.
struct RefreshArguments {
    bool about = false;
    int gapLimit = DefaultGapLimit;
};
// Throws ConvertError when the one argument is not a decimal integer (a sign may lead it).
RefreshArguments ParseArguments(int argc, char **argv);

// Runs QV_MT_Refresh in the current directory and returns its exit code, always 0. No
// argument: gap limit 600 s; one argument: the gap limit; more: the about text. out is
// the console.
int RunRefresh(int argc, char **argv, std::FILE *out = stdout);

} // namespace qv::refresh
