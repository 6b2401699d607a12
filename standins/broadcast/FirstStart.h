#pragma once
// The two files an installation leaves in the working folder so that the main window's first
// start can run an analysis at once: Tarsel_download.cfg as the download step writes it (the
// configured message server, PRN120, "0"), whose GEO PRN the window selects again, and
// frmwrk.cnf as the window saves it on close ("Last" checked, From and To a period that the
// archive just written holds). Each is written only when it is missing: a file that is
// there, the user's or the program's own, is never touched.
#include "standins/broadcast/BroadcastArchive.h"

#include <string>
#include <vector>

namespace qv::broadcast {

struct HourSpan {
    Seconds first = 0; // start of the first hour
    Seconds last = 0;  // start of the last hour, included
};

// The From and To hours of the request's archive at the UTC second now: the (at most) 24
// hours that end with the last hour of the request that has already ended, or with its last
// hour when none has.
HourSpan FirstStartPeriod(const ArchiveRequest &request, Seconds now);

// Writes the missing files of the two into the current folder, lines ended by CR LF, and
// returns the names written. The GEO PRN is 120, or the request's first when it leaves out
// 120. Throws std::runtime_error naming the file that cannot be written.
std::vector<std::string> WriteFirstStartFiles(const ArchiveRequest &request, Seconds now);

} // namespace qv::broadcast
