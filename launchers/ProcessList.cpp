/*
 * Writes process.lst, the file through which the modules get their processing period.
 * LastHoursPeriod turns a count of hours before now into six period fields. ProcessPeriodLine
 * formats those fields, or six typed texts, into the process-interval line. WriteProcessList saves
 * the lines into the working folder through a hidden list box.
 */
#include "launchers/ProcessList.h"

#include "platform/gui/Controls.h"

#include <array>

namespace qv::runs {

QString ProcessPeriodLine(const QString &fromYear, const QString &fromDay, const QString &fromHour,
                          const QString &toYear, const QString &toDay, const QString &toHour)
{
    return QStringLiteral("process-interval=") + fromYear + u' ' + fromDay + u' ' + fromHour +
           QStringLiteral(" 00 00 ") + toYear + u' ' + toDay + u' ' + toHour + QStringLiteral(" 00 00");
}

PeriodFields LastHoursPeriod(int hours, const QDateTime &nowUtc)
{
    const QDateTime utc = nowUtc.toUTC();
    // Truncates to the whole hour: 13:47 UTC becomes 13:00, so the current, unfinished hour is
    // never part of the period.
    const QDateTime thisHour(utc.date(), QTime(utc.time().hour(), 0), Qt::UTC);
    auto fields = [](const QDateTime &hour) {
        // Only the hour is zero-padded, as in 07. Year and day come from QString::number unpadded,
        // so day 5 is written 5.
        return std::array<QString, 3>{QString::number(hour.date().year()), QString::number(hour.date().dayOfYear()),
                                      QStringLiteral("%1").arg(hour.time().hour(), 2, 10, QLatin1Char('0'))};
    };
    // Example: with hours = 3 at 13:47 UTC, From is 10:00 and To is 12:00, covering hours 10, 11
    // and 12. addSecs carries across midnight and New Year, so the day of year and the year
    // follow.
    const auto from = fields(thisHour.addSecs(-3600LL * hours));
    const auto to = fields(thisHour.addSecs(-3600));
    return {from[0], from[1], from[2], to[0], to[1], to[2]};
}

QString ProcessPeriodLine(const PeriodFields &p)
{
    return ProcessPeriodLine(p.fromYear, p.fromDay, p.fromHour, p.toYear, p.toDay, p.toHour);
}

void WriteProcessList(qv::ListBox &hidden, const QString &folder, const QStringList &lines)
{
    qv::StringList &items = hidden.Items();
    // Cleared first so that entries from an earlier run cannot end up in this file.
    items.Clear();
    for (const QString &line : lines)
        items.Add(line);
    // Made anew for every run: a link at the name is replaced, its target left alone.
    items.SaveToFileAtomic(folder + QStringLiteral("/process.lst"), qv::AtLink::Replace);
    items.Clear();
}

} // namespace qv::runs
