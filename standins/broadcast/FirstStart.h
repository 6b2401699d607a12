#pragma once
// The two files an installation leaves in the working folder so that the main window's first
// start can run an analysis at once: Tarsel_download.cfg as the download step writes it (the
// configured message server, PRN120, "0"), whose GEO PRN the window selects again, and
// frmwrk.cnf as the window saves it on close ("Last" checked, From and To a period that the
// archive just written holds). Each is written only when nothing of its name is there: a
// file, the user's or the program's own, a link (also one that leads nowhere) or a folder
// is never touched. A file that cannot be written is reported, and the first start goes
// on without it. What a first start that was stopped left halfway, a temporary of either
// file (".frmwrk.cnf.XXXXXX") that holds a beginning of what it writes there, goes with the
// next.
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
    std::vector<std::string> removed;  // the names of the temporaries removed
    std::vector<std::string> written;  // the names of the files written
    std::vector<std::string> failures; // one line for each file that could not be written
    bool busy = false; // a Quorvel, or another first start, holds the folder: nothing was done
};

// Writes the missing files of the two into the current folder, lines ended by CR LF, and
// removes the temporaries that a stopped first start left: each a regular file named as a
// temporary of either whose content is a beginning of what a first start writes there (for
// frmwrk.cnf, the Last mode and two hours of any period). The GEO PRN is 120, or the
// request's first when it leaves out 120. A file that cannot be written does not keep the
// other from being written. It holds the lock that Quorvel holds on its working folder
// meanwhile; when that is held, a Quorvel or another first start is at work there, whose
// writes are its own: nothing is written or removed.
FirstStartFiles WriteFirstStartFiles(const ArchiveRequest &request, Seconds now);

} // namespace qv::broadcast
