#include "standins/download/TarselDownload.h"

#include "platform/core/StringList.h"
#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

QString ArchiveFolder()
{
    // Read as the program reads Quorvel.ini, so a folder name may hold ";", "#" or quotes.
    const std::optional<QString> setting =
        SettingsValue(QString::fromLatin1(kSettingsFile), QStringLiteral("ArchiveFolder"));
    const QString folder = setting && !setting->isEmpty() ? *setting : QStringLiteral("archive");
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

void Copy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(from, source.errorString()));
    const QByteArray bytes = source.readAll();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        Fail(QStringLiteral("cannot write %1: %2").arg(to, target.errorString()));
}

} // namespace

std::vector<QDateTime> PeriodHours(const QStringList &words, const QDateTime &nowUtc)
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
    std::vector<QDateTime> hours;
    for (QDateTime h = first; h <= last; h = h.addSecs(3600))
        hours.push_back(h);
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
        const std::vector<QDateTime> hours = PeriodHours(words, nowUtc);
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
        if (!QFileInfo(archive).isDir())
            Fail(QStringLiteral("the message archive %1 does not exist").arg(archive));
        const QString span = QStringLiteral("%1 to %2").arg(HourText(hours.front()), HourText(hours.back()));
        Print(out, QStringLiteral("PRN%1, %2 hours from %3").arg(prn).arg(hours.size()).arg(span));

        qv::StringList list;
        for (const QDateTime &hour : hours) {
            const QString source = archive + u'/' + ArchivePath(prn, hour);
            if (QFileInfo(source).size() == 0) {
                Print(out, HourText(hour) + QStringLiteral(" no messages"));
                continue;
            }
            const QString name = DownloadedName(prn, hour);
            Copy(source, name);
            list.Add(name);
            Print(out, HourText(hour) + u' ' + name);
        }
        if (list.Count() == 0)
            Fail(QStringLiteral("no messages of PRN%1 from %2 in the archive %3").arg(prn).arg(span, archive));
        list.SaveToFileAtomic(kListFile);
        Print(out, QStringLiteral("%1 message files listed in %2").arg(list.Count()).arg(kListFile));
        return 0;
    } catch (const std::exception &e) {
        // The reason goes into the list alone, whose first line the main program shows: on
        // the console too it would be read twice. Only a list that cannot be written leaves
        // the console as the one place to say it.
        const QString reason = QString::fromLocal8Bit(e.what());
        try {
            qv::StringList{QStringLiteral("ERROR: ") + reason}.SaveToFileAtomic(kListFile);
        } catch (const std::exception &f) {
            Print(out, QStringLiteral("download failed: ") + reason);
            Print(out, QString::fromLocal8Bit(f.what()));
            return 2;
        }
        return 1;
    }
}

} // namespace tarsel
