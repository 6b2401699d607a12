#pragma once
// The two files an installation leaves in the working folder so that the main window's first
// start can run an analysis at once: Tarsel_download.cfg as the download step writes it (the
// configured message server, PRN120, "0"), whose GEO PRN the window selects again, and
// frmwrk.cnf as the window saves it on close ("Last" checked, From and To a period that the
// archive just written holds). Each is written only when nothing of its name is there: a
// file, the user's or the program's own, a link (also one that leads nowhere) or a folder
// is never touched. A file that cannot be written is reported, and the first start goes
// on without it.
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

struct FirstStartFiles {
    std::vector<std::string> written;  // the names of the files written
    std::vector<std::string> failures; // one line for each file that could not be written
};

// Writes the missing files of the two into the current folder, lines ended by CR LF. The
// GEO PRN is 120, or the request's first when it leaves out 120. A file that cannot be
// written does not keep the other from being written.
FirstStartFiles WriteFirstStartFiles(const ArchiveRequest &request, Seconds now);

} // namespace qv::broadcast
