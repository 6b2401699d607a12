#pragma once
// process.lst: the processing period (and, for some analyses, the receiver file) handed to
// an outside module in the working folder.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {
class ListBox;
}

namespace qv::runs {

// "process-interval=" and the ten fields: from year, day, hour, "00", "00", to year, day,
// hour, "00", "00", separated by single blanks; the six texts as typed.
QString ProcessPeriodLine(const QString &fromYear, const QString &fromDay, const QString &fromHour,
                          const QString &toYear, const QString &toDay, const QString &toHour);

// The six period fields of process.lst.
struct PeriodFields {
    QString fromYear, fromDay, fromHour, toYear, toDay, toHour;
};

// The hours that the download tool fetches for "LAST n": the n whole UTC hours before the
// hour of nowUtc ("LASTDAY" is n = 24). From is the first of them, To the last, both
// included as in a "PERIOD" download; years with four digits, days of the year without
// leading zeros and hours with two digits, as the period lists offer them.
PeriodFields LastHoursPeriod(int hours, const QDateTime &nowUtc);

QString ProcessPeriodLine(const PeriodFields &period);

// Writes the lines, each ended by CR LF, as folder/process.lst through the run's hidden
// list, which is emptied before and after. Throws std::runtime_error when the file cannot
// be written; the earlier file then stays as it was.
void WriteProcessList(qv::ListBox &hidden, const QString &folder, const QStringList &lines);

} // namespace qv::runs
