#include "standins/download/TarselDownload.h"

#include "platform/core/FileWrite.h"
#include "platform/core/StringList.h"
#include "shell/Settings.h"
#include "standins/broadcast/BroadcastArchive.h"
#include "standins/broadcast/SampleMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace tarsel {

namespace {

const QString kConfigFile = QStringLiteral("Tarsel_download.cfg");
const QString kListFile = QStringLiteral("downloaded.lst");
const QStringList kGeoPrns = {QStringLiteral("PRN120"), QStringLiteral("PRN122"), QStringLiteral("PRN124"),
                              QStringLiteral("PRN126"), QStringLiteral("PRN131")};

[[noreturn]] void Fail(const QString &reason) { throw DownloadError(reason.toStdString()); }

[[noreturn]] void BadArgument(const QStringList &words)
{
    Fail(QStringLiteral("bad period argument \"%1\": expected LAST n (n from 1), LASTDAY or "
                        "PERIOD y0 d0 h0 y1 d1 h1 (years 1980 to 2100, days of the year, hours 0 to 23)")
             .arg(words.join(u' ')));
}

// A decimal number of at most six digits within low..high; anything else refuses the argument.
int Number(const QString &word, int low, int high, const QStringList &words)
{
    bool digits = !word.isEmpty() && word.size() <= 6;
    for (QChar c : word)
        digits = digits && c >= u'0' && c <= u'9';
    const int value = digits ? word.toInt() : low - 1;
    if (value < low || value > high)
        BadArgument(words);
    return value;
}

QDateTime HourOf(const QStringList &words, int first)
{
    const int year = Number(words[first], 1980, 2100, words);
    const int day = Number(words[first + 1], 1, QDate(year, 12, 31).dayOfYear(), words);
    const int hour = Number(words[first + 2], 0, 23, words);
    return QDateTime(QDate(year, 1, 1).addDays(day - 1), QTime(hour, 0), Qt::UTC);
}

QString HourText(const QDateTime &hour)
{
    return QString::asprintf("%04d %03d %02d", hour.date().year(), hour.date().dayOfYear(), hour.time().hour());
}

void Print(std::FILE *out, const QString &line)
{
    std::fputs((QStringLiteral("Tarsel_download: ") + line + u'\n').toLocal8Bit().constData(), out);
    std::fflush(out);
}

QString FolderPath(const QString &folder) { return QDir::cleanPath(QDir::current().absoluteFilePath(folder)); }

// The sample's archive in the working folder, the archive when none is set.
QString WorkingArchive() { return FolderPath(QLatin1String(qv::broadcast::kWorkingArchive)); }

QString ArchiveFolder()
{
    // Read as the program reads Quorvel.ini, so a folder name may hold ";", "#" or quotes.
    const std::optional<QString> setting =
        SettingsValue(QString::fromLatin1(kSettingsFile), QStringLiteral("ArchiveFolder"));
    return setting && !setting->isEmpty() ? FolderPath(*setting) : WorkingArchive();
}

// Hours counted from 1970-01-01 00:00 UTC, so that runs of hours are plain differences.
using Hour = qint64;

Hour HourNumber(const QDateTime &time)
{
    const qint64 seconds = time.toSecsSinceEpoch();
    return seconds >= 0 ? seconds / 3600 : -((-seconds + 3599) / 3600);
}

QDateTime HourTime(Hour hour) { return QDateTime::fromSecsSinceEpoch(hour * 3600, Qt::UTC); }

QString HourText(Hour hour) { return HourText(HourTime(hour)); }

Hour Midnight(const QDate &date) { return HourNumber(QDateTime(date, QTime(0, 0), Qt::UTC)); }

// A count with its thousands grouped, whatever the locale: "185,616".
QString Grouped(qint64 count) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(count); }

// A count and its noun, singular for one: "1 hour", "2,424 hours".
QString Counted(qint64 count, const QString &noun)
{
    return Grouped(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The console line of the hours from..to of the period that the archive holds no messages of.
QString MissingHours(Hour from, Hour to)
{
    if (from == to)
        return HourText(from) + QStringLiteral(" no messages");
    return QStringLiteral("%1 to %2 no messages (%3)")
        .arg(HourText(from), HourText(to), Counted(to - from + 1, QStringLiteral("hour")));
}

// The entries of folder named prefix, digits decimal digits and suffix ("d123", "h05.ems"),
// with their numbers, in ascending order of number.
std::vector<std::pair<int, QFileInfo>> Numbered(const QString &folder, QChar prefix, int digits,
                                                QLatin1String suffix, QDir::Filters kind)
{
    std::vector<std::pair<int, QFileInfo>> found;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(kind | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (name.size() != 1 + digits + suffix.size() || name[0] != prefix || !name.endsWith(suffix))
            continue;
        const QStringView number = QStringView(name).mid(1, digits);
        if (std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            found.emplace_back(number.toInt(), entry);
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return found;
}

enum class Direction { Forward, Backward };

template <typename T> void Order(std::vector<T> &entries, Direction direction)
{
    if (direction == Direction::Backward)
        std::reverse(entries.begin(), entries.end());
}

// Visits the hour files of a PRN's folder of the archive that hold messages (are not empty)
// within the hours first..last, in time order or against it, until visit returns false.
// Only the folders of years and days that are there are read, so that a long period costs
// what the archive holds rather than a look-up of every hour.
void EachArchiveHour(const QString &prnFolder, Hour first, Hour last, Direction direction,
                     const std::function<bool(Hour, const QString &)> &visit)
{
    const int firstYear = HourTime(first).date().year(), lastYear = HourTime(last).date().year();
    auto years = Numbered(prnFolder, u'y', 4, QLatin1String(""), QDir::Dirs);
    Order(years, direction);
    for (const auto &[year, yearFolder] : years) {
        if (year < firstYear || year > lastYear)
            continue;
        auto days = Numbered(yearFolder.filePath(), u'd', 3, QLatin1String(""), QDir::Dirs);
        Order(days, direction);
        for (const auto &[day, dayFolder] : days) {
            const QDate date = QDate(year, 1, 1).addDays(day - 1);
            const Hour midnight = Midnight(date);
            if (day < 1 || date.year() != year || midnight + 23 < first || midnight > last)
                continue;
            auto hours = Numbered(dayFolder.filePath(), u'h', 2, QLatin1String(".ems"), QDir::Files);
            Order(hours, direction);
            for (const auto &[hour, file] : hours) {
                const Hour h = midnight + hour;
                if (hour > 23 || h < first || h > last || file.size() == 0)
                    continue;
                if (!visit(h, file.filePath()))
                    return;
            }
        }
    }
}

QString PrnFolder(const QString &archive, int prn) { return archive + QString::asprintf("/PRN%03d", prn); }

// The first (Forward) or last (Backward) hour of a PRN that the archive holds messages of,
// if any.
std::optional<Hour> EdgeArchiveHour(const QString &prnFolder, Direction direction)
{
    std::optional<Hour> edge;
    const Hour first = Midnight(QDate(1, 1, 1)), last = Midnight(QDate(9999, 12, 31)) + 23;
    EachArchiveHour(prnFolder, first, last, direction, [&](Hour h, const QString &) {
        edge = h;
        return false;
    });
    return edge;
}

// A word of a command line as a POSIX shell reads it back.
QString ShellWord(const QString &word)
{
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c.isLetterOrNumber() && c.unicode() < 128) || QStringLiteral("_./-+,:@%=").contains(c);
    });
    return plain ? word : u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// How the sample broadcast can add the hours first..last of a PRN to the archive, as
// QV_broadcast does it: "--if-stale" alone adds the missing of the 26 hours up to and
// including the current one, for every GEO, into "archive" unless given "--archive";
// "--from" and "--hours" name other hours (years 2000 to 2099, at most 8784 hours). A
// period after the current hour is said to be so; one out of its reach gets no advice.
QString FillAdvice(int prn, const QString &archive, Hour first, Hour last, Hour now)
{
    QString command = QStringLiteral("./QV_broadcast --if-stale");
    if (archive != WorkingArchive())
        command += QStringLiteral(" --archive ") + ShellWord(archive);
    if (first > now)
        return QStringLiteral("the period begins after the current UTC hour %1").arg(HourText(now));
    if (last >= now - 25)
        return command + QStringLiteral(" in the working folder adds the 26 hours up to now");
    const bool reached = first >= Midnight(QDate(2000, 1, 1)) && last < Midnight(QDate(2100, 1, 1));
    if (!reached || last - first + 1 > 24 * 366)
        return {};
    return command + QStringLiteral(" --prn %1 --from %2 --hours %3 in the working folder adds the period's "
                                    "hours")
                         .arg(prn)
                         .arg(HourText(first))
                         .arg(last - first + 1);
}

// The reason of a period without messages. For a folder that QV_broadcast would not write
// into (recordings, or anything else of the user's) it says which hours of the PRN the folder
// holds, so that the period can be corrected, and names no command, for none would add them.
// For a folder that QV_broadcast would fill, a period wholly after its last hour of the PRN,
// or a folder without any, is said so, with how to add the hours where it can be.
QString NoMessages(int prn, const QString &span, const QString &archive, std::pair<Hour, Hour> period,
                   Hour now)
{
    const QString what = QStringLiteral("no messages of PRN%1 from %2").arg(prn).arg(span);
    const QString prnFolder = PrnFolder(archive, prn);
    const std::optional<Hour> end = EdgeArchiveHour(prnFolder, Direction::Backward);
    // Judged as QV_broadcast judges it, with the seed its advised command takes.
    if (!qv::broadcast::WouldFill(QFile::encodeName(archive).toStdString())) {
        if (!end)
            return what + QStringLiteral(": the archive %1 holds no hour of PRN%2").arg(archive).arg(prn);
        const Hour begin = *EdgeArchiveHour(prnFolder, Direction::Forward);
        if (begin == *end)
            return what + QStringLiteral(" in the archive %1, whose only hour of PRN%2 is %3")
                              .arg(archive)
                              .arg(prn)
                              .arg(HourText(begin));
        return what + QStringLiteral(" in the archive %1, whose first hour of PRN%2 is %3 and last %4")
                          .arg(archive)
                          .arg(prn)
                          .arg(HourText(begin), HourText(*end));
    }
    QString reason;
    if (!end)
        reason = what + QStringLiteral(": the archive %1 holds no hour of PRN%2").arg(archive).arg(prn);
    else if (*end < period.first)
        reason = what + QStringLiteral(": the archive %1 ends at %2").arg(archive, HourText(*end));
    else
        return what + QStringLiteral(" in the archive %1").arg(archive);
    const QString advice = FillAdvice(prn, archive, period.first, period.second, now);
    return advice.isEmpty() ? reason : reason + QStringLiteral("; ") + advice;
}

void Copy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    // A copy replaces whatever entry has its name: a link there gives way to the new file, and
    // the file it leads to (a user's own recording, say) stays as it was. So does the list.
    qv::WriteFileAtomic(to, source.readAll(), qv::AtLink::Replace);
}

} // namespace

Period ParsePeriod(const QStringList &words, const QDateTime &nowUtc)
{
    const QDateTime utc = nowUtc.toUTC();
    const QDateTime thisHour(utc.date(), QTime(utc.time().hour(), 0), Qt::UTC);
    QDateTime first, last;
    if (words == QStringList{QStringLiteral("LASTDAY")}) {
        first = thisHour.addSecs(-24 * 3600);
        last = thisHour.addSecs(-3600);
    } else if (words.size() == 2 && words[0] == QStringLiteral("LAST")) {
        first = thisHour.addSecs(-3600LL * Number(words[1], 1, 999999, words));
        last = thisHour.addSecs(-3600);
    } else if (words.size() == 7 && words[0] == QStringLiteral("PERIOD")) {
        first = HourOf(words, 1);
        last = HourOf(words, 4);
        if (last < first)
            Fail(QStringLiteral("bad period argument \"%1\": the period ends before it starts").arg(words.join(u' ')));
    } else {
        BadArgument(words);
    }
    return {first, last};
}

std::vector<QDateTime> PeriodHours(const QStringList &words, const QDateTime &nowUtc)
{
    const Period period = ParsePeriod(words, nowUtc);
    std::vector<QDateTime> hours;
    for (Hour h = HourNumber(period.first); h <= HourNumber(period.last); ++h)
        hours.push_back(HourTime(h));
    return hours;
}

int GeoPrnNumber(const QString &text)
{
    if (!kGeoPrns.contains(text))
        Fail(QStringLiteral("unknown GEO PRN \"%1\" in line 2 of %2 (expected one of %3)")
                 .arg(text, kConfigFile, kGeoPrns.join(QStringLiteral(", "))));
    return text.mid(3).toInt();
}

QString ArchivePath(int prn, const QDateTime &hour)
{
    return QString::asprintf("PRN%03d/y%04d/d%03d/h%02d.ems", prn, hour.date().year(), hour.date().dayOfYear(),
                             hour.time().hour());
}

QString DownloadedName(int prn, const QDateTime &hour)
{
    return QString::asprintf("PRN%03d_%04d_%03d_%02d.ems", prn, hour.date().year(), hour.date().dayOfYear(),
                             hour.time().hour());
}

int Run(const QStringList &arguments, const QDateTime &nowUtc, std::FILE *out)
{
    // The period argument may come as one word or split at its blanks.
    const QStringList words = arguments.join(u' ').split(u' ', Qt::SkipEmptyParts);
    try {
        const Period period = ParsePeriod(words, nowUtc);
        const Hour first = HourNumber(period.first), last = HourNumber(period.last);
        qv::StringList config;
        try {
            config.LoadFromFile(kConfigFile);
        } catch (const std::exception &) {
            Fail(QStringLiteral("cannot read %1 in %2").arg(kConfigFile, QDir::currentPath()));
        }
        const int prn = GeoPrnNumber(config.Count() > 1 ? config[1] : QString());
        const QString archive = ArchiveFolder();
        Print(out, QStringLiteral("message server %1, served from the local archive %2")
                       .arg(config.Count() > 0 ? config[0] : QString(), archive));
        // The settings are read as UTF-8: bytes of the path that are not stand there as
        // U+FFFD, and the folder found by that text would be another one, or none.
        if (archive.contains(QChar::ReplacementCharacter))
            Fail(QStringLiteral("the path of the message archive %1 that ArchiveFolder names in %2 is not valid "
                                "UTF-8 and cannot be used; name a folder whose path is valid UTF-8")
                     .arg(archive, QString::fromLatin1(kSettingsFile)));
        if (!QFileInfo(archive).isDir())
            Fail(QStringLiteral("the message archive %1 does not exist").arg(archive));
        const QString span = QStringLiteral("%1 to %2").arg(HourText(period.first), HourText(period.last));
        Print(out, QStringLiteral("PRN%1, %2 from %3")
                       .arg(prn)
                       .arg(Counted(last - first + 1, QStringLiteral("hour")), span));

        // Each hour with messages is copied and keeps a line; the missing hours between them
        // are told as runs.
        qv::StringList list;
        Hour unreported = first;
        const auto reportMissingBefore = [&](Hour hour) {
            if (hour > unreported)
                Print(out, MissingHours(unreported, hour - 1));
        };
        const auto copy = [&](Hour h, const QString &source) {
            reportMissingBefore(h);
            const QString name = DownloadedName(prn, HourTime(h));
            Copy(source, name);
            list.Add(name);
            Print(out, HourText(h) + u' ' + name);
            unreported = h + 1;
            return true;
        };
        EachArchiveHour(PrnFolder(archive, prn), first, last, Direction::Forward, copy);
        reportMissingBefore(last + 1);
        if (list.Count() == 0)
            Fail(NoMessages(prn, span, archive, {first, last}, HourNumber(nowUtc.toUTC())));
        list.SaveToFileAtomic(kListFile, qv::AtLink::Replace);
        Print(out, QStringLiteral("%1 listed in %2")
                       .arg(Counted(list.Count(), QStringLiteral("message file")), kListFile));
        return 0;
    } catch (const std::exception &e) {
        // The reason goes into the list alone, whose first line the main program shows: on
        // the console too it would be read twice. Only a list that cannot be written leaves
        // the console as the one place to say it.
        const QString reason = QString::fromLocal8Bit(e.what());
        try {
            qv::StringList{QStringLiteral("ERROR: ") + reason}.SaveToFileAtomic(kListFile, qv::AtLink::Replace);
        } catch (const std::exception &f) {
            Print(out, QStringLiteral("download failed: ") + reason);
            // When the list was what failed, its reason has been said.
            if (QString::fromLocal8Bit(f.what()) != reason)
                Print(out, QString::fromLocal8Bit(f.what()));
            return 2;
        }
        return 1;
    }
}

} // namespace tarsel
