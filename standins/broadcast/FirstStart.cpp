#include "standins/broadcast/FirstStart.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"
#include "platform/core/FolderLock.h"
#include "platform/core/StrToInt.h"
#include "platform/core/StringList.h"
#include "shell/Settings.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether a line of a file may hold value: the whole line, or (whole false) a beginning of it.
using LineTest = std::function<bool(std::string_view value, bool whole)>;

LineTest OneOf(std::vector<std::string> values) {
    return [values = std::move(values)](std::string_view value, bool whole) {
        return std::any_of(values.begin(), values.end(), [&](const std::string &v) {
            return whole ? v == value : v.compare(0, value.size(), value) == 0;
        });
    };
}

// A number from lo to hi as IntToStr writes it.
LineTest Number(int lo, int hi) {
    return [lo, hi](std::string_view value, bool whole) {
        if (value.size() > std::to_string(hi).size() ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        if (!whole)
            return true;
        if (value.empty() || (value.size() > 1 && value[0] == '0'))
            return false;
        const int n = std::stoi(std::string(value));
        return n >= lo && n <= hi;
    };
}

// Whether text is a beginning of lines ended by CR LF, one for each test, that pass them.
bool Begins(std::string_view text, const std::vector<LineTest> &lines) {
    for (const LineTest &test : lines) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return !text.empty() && text.back() == '\r' ? test(text.substr(0, text.size() - 1), true)
                                                        : test(text, false);
        if (!test(text.substr(0, end), true))
            return false;
        text.remove_prefix(end + 2);
    }
    return text.empty();
}

// Removes the temporaries of name in the current folder (regular files, never links) whose
// content is a beginning of what lines allow.
void RemoveLeftovers(const std::vector<QByteArray> &entries, const QString &name,
                     const std::vector<LineTest> &lines, FirstStartFiles &files) {
    const QByteArray file = QFile::encodeName(name);
    for (const QByteArray &entry : entries) {
        struct stat st;
        if (!qv::IsWriteTemporaryOf(entry, file) || ::lstat(entry.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_size > 1024)
            continue;
        QFile temporary(QFile::decodeName(entry));
        if (!temporary.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = temporary.read(1025);
        if (Begins(std::string_view(content.constData(), std::size_t(content.size())), lines) &&
            ::unlink(entry.constData()) == 0)
            files.removed.push_back(qv::ReadableFileName(entry).toStdString());
    }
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
    qv::FolderLock folder;
    if (folder.Take(QStringLiteral(".")) == qv::FolderLock::Result::HeldElsewhere) {
        files.busy = true;
        return files;
    }
    std::vector<QByteArray> entries;
    try {
        entries = qv::ListFolderEntryNames(".", QStringLiteral("."));
    } catch (const std::runtime_error &) {
        // Nothing to remove that can be seen; the files are written as ever.
    }
    std::vector<std::string> geos;
    for (int geo : kGeoPrns)
        geos.push_back("PRN" + std::to_string(geo));
    RemoveLeftovers(entries, kDownloadConfigFile,
                    {OneOf({MessageServerAddress().toStdString()}), OneOf(geos), OneOf({"0"})}, files);
    const LineTest day = Number(1, 366), year = Number(2000, 2099), hour = Number(0, 23);
    RemoveLeftovers(entries, kPeriodSettingsFile, {OneOf({"1"}), day, year, hour, day, year, hour}, files);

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
