// process.lst: the period line built from the fields as typed, and the file written whole
// through a hidden list that never carries lines from one write into the next.
#include "launchers/ProcessList.h"
#include "platform/gui/Controls.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace qv::runs;

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ProcessList, PeriodLineTakesTheFieldsAsTyped)
{
    struct Case {
        QStringList fields;
        QString line;
    };
    const Case cases[] = {
        {{"2006", "45", "00", "2006", "46", "23"}, "process-interval=2006 45 00 00 00 2006 46 23 00 00"},
        {{"", "", "", "", "", ""}, "process-interval=   00 00    00 00"},
        {{" 2006", "045", "7", "x", "366", "23 "}, "process-interval= 2006 045 7 00 00 x 366 23  00 00"},
    };
    for (const Case &c : cases) {
        const QStringList &f = c.fields;
        EXPECT_EQ(ProcessPeriodLine(f[0], f[1], f[2], f[3], f[4], f[5]), c.line);
    }
}

TEST(ProcessList, LastHoursAreTheWholeUtcHoursBeforeTheCurrentOne)
{
    struct Case {
        QDateTime now;
        int hours;
        const char *line;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 4, 9), QTime(5, 59, 59), Qt::UTC), 3, "process-interval=2024 100 02 00 00 2024 100 04 00 00"},
        {QDateTime(QDate(2024, 4, 9), QTime(5, 0), Qt::UTC), 1, "process-interval=2024 100 04 00 00 2024 100 04 00 00"},
        // The last day: the 24 hours before the current one, across midnight.
        {QDateTime(QDate(2024, 4, 9), QTime(5, 30), Qt::UTC), 24, "process-interval=2024 99 05 00 00 2024 100 04 00 00"},
        // Across the end of a leap year, and days of the year below 100 without zeros.
        {QDateTime(QDate(2025, 1, 1), QTime(2, 10), Qt::UTC), 3, "process-interval=2024 366 23 00 00 2025 1 01 00 00"},
        {QDateTime(QDate(2024, 3, 1), QTime(0, 30), Qt::UTC), 2, "process-interval=2024 60 22 00 00 2024 60 23 00 00"},
        // A clock given in another zone counts in UTC.
        {QDateTime(QDate(2024, 4, 9), QTime(7, 15), QTimeZone(2 * 3600)), 2, "process-interval=2024 100 03 00 00 2024 100 04 00 00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProcessPeriodLine(LastHoursPeriod(c.hours, c.now)), c.line) << c.now.toString(Qt::ISODate).toStdString();
}

TEST(ProcessList, WritesEveryLineWithCrLfAndLeavesTheListEmpty)
{
    QTemporaryDir dir;
    qv::ListBox hidden(nullptr);
    hidden.Items().Add("left over");
    WriteProcessList(hidden, dir.path(), {"process-interval=1", ""});
    EXPECT_EQ(ReadAll(dir.filePath("process.lst")), "process-interval=1\r\n\r\n");
    EXPECT_EQ(hidden.Items().Count(), 0);
    WriteProcessList(hidden, dir.path(), {"process-interval=2"});
    EXPECT_EQ(ReadAll(dir.filePath("process.lst")), "process-interval=2\r\n");
}

TEST(ProcessList, FailedWriteThrowsAndItsLinesNeverReachTheNextFile)
{
    QTemporaryDir dir;
    qv::ListBox hidden(nullptr);
    EXPECT_THROW(WriteProcessList(hidden, dir.filePath("gone"), {"process-interval=1"}), std::runtime_error);
    WriteProcessList(hidden, dir.path(), {"process-interval=2"});
    EXPECT_EQ(ReadAll(dir.filePath("process.lst")), "process-interval=2\r\n");
}

} // namespace
