#include "standins/broadcast/FirstStart.h"

#include "platform/core/FileWrite.h"
#include "platform/core/StrToInt.h"
#include "platform/core/StringList.h"
#include "shell/Settings.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace qv::broadcast {

namespace {

constexpr Seconds kHour = 3600;

// Day of year, year and hour, the order of each end in frmwrk.cnf.
void AddHour(qv::StringList &lines, Seconds hourStart) {
    const sbas::MessageTime time = ToMessageTime(hourStart);
    for (int value : {DayOfYear(time), time.year, time.hour})
        lines.Add(qv::IntToStr(value));
}

// lstat, not stat: a link that leads nowhere is there too, and writing would follow it.
bool EntryExists(const QString &name) {
    struct stat st;
    return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
}

void Write(const QString &name, const qv::StringList &lines, FirstStartFiles &files) {
    if (EntryExists(name))
        return;
    try {
        lines.SaveToFileAtomic(name, qv::AtLink::Follow);
        files.written.push_back(name.toStdString());
    } catch (const qv::FileWriteError &e) {
        files.failures.push_back(e.what());
    }
}

} // namespace

HourSpan FirstStartPeriod(const ArchiveRequest &request, Seconds now) {
    const Seconds lastWritten = request.firstHour + Seconds(request.hours - 1) * kHour;
    Seconds last = std::min(lastWritten, now / kHour * kHour - kHour);
    if (last < request.firstHour)
        last = lastWritten;
    return {std::max(request.firstHour, last - 23 * kHour), last};
}

FirstStartFiles WriteFirstStartFiles(const ArchiveRequest &request, Seconds now) {
    const auto &prns = request.geoPrns;
    const int prn =
        prns.empty() || std::find(prns.begin(), prns.end(), 120) != prns.end() ? 120 : prns.front();
    FirstStartFiles files;
    Write(kDownloadConfigFile,
          {MessageServerAddress(), QStringLiteral("PRN%1").arg(prn), QStringLiteral("0")}, files);

    // Mode 1 is "Last"; the window's hours box starts at 1 whatever the file holds.
    qv::StringList period{qv::IntToStr(1)};
    const HourSpan span = FirstStartPeriod(request, now);
    AddHour(period, span.first);
    AddHour(period, span.last);
    Write(kPeriodSettingsFile, period, files);
    return files;
}

} // namespace qv::broadcast
