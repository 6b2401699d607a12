#pragma once
// Writing the sample broadcast into the message archive that the download stand-in
// serves: one file per GEO PRN, year, day of year and UTC hour,
// <archive>/PRN120/y2024/d123/h05.ems, one message line a second, lines ended by CR LF.
// The archives it fills are marked and list what it wrote (SampleMark.h); a folder that
// holds anything but its own generated hours is never written into.
#include "standins/broadcast/BroadcastModel.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::broadcast {

struct ArchiveRequest {
    std::string archive = "archive";
    std::uint64_t seed = 1;
    Seconds firstHour = 0; // start of the first hour
    int hours = 26;
    std::vector<int> geoPrns{kGeoPrns.begin(), kGeoPrns.end()};
    // Write only the hour files that the archive does not hold yet.
    bool onlyMissing = false;
    // Also write the working folder's first-start files (FirstStart.h) when they are missing.
    bool firstStart = false;
    bool help = false;
};

// Where an hour of a GEO lies below the archive folder ("PRN120/y2024/d123/h05.ems").
std::string HourPath(int geoPrn, Seconds hourStart);

struct ArchiveResult {
    int written = 0;
    int kept = 0; // already there, left alone
};

// A folder that hours are not added to; what() names it and the reason.
struct ArchiveRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Whether WriteArchive with the seed would add hours to the folder: one that does not exist
// yet, or a folder that holds nothing but its own generated hours and what its writers left
// halfway (the judgement WriteArchive makes, only read: nothing is written, locked or
// removed). A folder that cannot be read, or a file, is not. The download names QV_broadcast
// as the way to add hours only where this holds.
bool WouldFill(const std::string &folder, std::uint64_t seed = ArchiveRequest{}.seed);

// Writes the hours of the request, each file through a uniquely named temporary file
// renamed into place, so that a file in the archive is always whole and writers running at
// the same time do not meet; they take turns on a lock of the archive folder. The archive
// is marked and each hour listed before it is put in place. What killed writers left
// halfway is removed, and removed is told each such file (its path as the lines show it):
// a file named as a temporary of its writer whose content is a beginning of what the writer
// writes at that name (the hour the seed generates there, the mark, or the list of the
// folder's hours), in a marked folder; in a folder without the mark, only the mark's own.
// Throws ArchiveRefused, before anything is written or removed, when the folder holds
// anything else: hour files whose content is neither listed nor what the request's seed
// generates there (recordings), links, hour files out of the layout (the folder is a part
// of a folder of recordings), other files or folders, files named as temporaries that hold
// anything else; or when it is no folder (a file). Throws std::runtime_error when a file
// cannot be written.
ArchiveResult WriteArchive(const ArchiveRequest &request,
                           const std::function<void(const std::string &)> &removed = {});

// The request of a command line (without the program name) at the UTC second now: by
// default the 26 hours up to and including the current one. Throws std::invalid_argument
// naming what is wrong.
ArchiveRequest ParseArguments(const std::vector<std::string> &args, Seconds now);

std::string Usage();

// A file or folder name as the lines show it: each byte that is not valid UTF-8, and each
// control character (a newline), as \xNN.
std::string ShownName(const std::string &name);

} // namespace qv::broadcast
