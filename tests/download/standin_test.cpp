// The download tool's stand-in: the period argument, then the program itself on small
// archives, alone and run by the main window's download step.
#include "platform/core/Process.h"
#include "standins/broadcast/BroadcastArchive.h"
#include "standins/download/TarselDownload.h"
#include "tests/runner/MainWindowFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path of the built download program, taken from the QV_TARSEL_DOWNLOAD macro; RunTool and the
// download step start it as a child process.
const QString kTool = QStringLiteral(QV_TARSEL_DOWNLOAD);

// Builds a UTC time from a year, a 1-based day of the year and an hour; day 366 of a leap year
// such as 2024 is reached by addDays from January 1.
QDateTime Utc(int year, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, 1, 1).addDays(day - 1), QTime(hour, minute), Qt::UTC);
}

// Formats hours as year/day/hour with the day unpadded and the hour in two digits, e.g. 2025-01-01
// 00:00 gives "2025/1/00", so a whole list compares in one EXPECT_EQ.
QString Hours(const std::vector<QDateTime> &hours)
{
    QStringList out;
    for (const QDateTime &h : hours)
        out.append(QString::asprintf("%d/%d/%02d", h.date().year(), h.date().dayOfYear(), h.time().hour()));
    return out.join(u' ');
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Creates missing parent folders first, since archive paths from ArchivePath hold subfolders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the hours of a PRN into folder as QV_broadcast does by default (seed 1).
void Generate(const QString &folder, int prn, const std::vector<QDateTime> &hours)
{
    // One WriteArchive request per hour with hours = 1, so only the listed hours exist and every
    // hour between them stays missing; the folder is passed in the local 8-bit encoding.
    for (const QDateTime &hour : hours) {
        qv::broadcast::ArchiveRequest request;
        request.archive = QFile::encodeName(folder).toStdString();
        request.firstHour = hour.toSecsSinceEpoch();
        request.hours = 1;
        request.geoPrns = {prn};
        qv::broadcast::WriteArchive(request);
    }
}

} // namespace

TEST(TarselPeriod, HoursOfEachArgumentForm)
{
    // At 13:27, LAST n counts whole hours before the current hour 13, so LAST 3 gives 10 to 12;
    // PERIOD includes both ends, accepts unpadded fields and runs from 2024 day 366 on to 2025 day
    // 1, 2024 being a leap year.
    const QDateTime now = Utc(2024, 123, 13, 27);
    const struct {
        const char *argument;
        const char *hours;
    } cases[] = {
        {"LAST 3", "2024/123/10 2024/123/11 2024/123/12"},
        {"LAST 1", "2024/123/12"},
        {"PERIOD 2024 123 05 2024 123 07", "2024/123/05 2024/123/06 2024/123/07"},
        {"PERIOD 2024 123 5 2024 123 7", "2024/123/05 2024/123/06 2024/123/07"},
        {"PERIOD 2024 123 05 2024 123 05", "2024/123/05"},
        {"PERIOD 2024 366 22 2025 1 01", "2024/366/22 2024/366/23 2025/1/00 2025/1/01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Hours(tarsel::PeriodHours(QString(c.argument).split(u' '), now)), c.hours) << c.argument;

    // LASTDAY is the 24 hours that end with hour 12: from hour 13 of day 122 up to hour 12 of day
    // 123.
    const std::vector<QDateTime> day = tarsel::PeriodHours({"LASTDAY"}, now);
    ASSERT_EQ(day.size(), 24u);
    EXPECT_EQ(day.front(), Utc(2024, 122, 13));
    EXPECT_EQ(day.back(), Utc(2024, 123, 12));
    // At 00:30 on the first day of 2025 the last two hours lie in the previous year, on day 366.
    EXPECT_EQ(Hours(tarsel::PeriodHours({"LAST", "2"}, Utc(2025, 1, 0, 30))), "2024/366/22 2024/366/23");
}

TEST(TarselPeriod, BadArgumentsAreRefusedWithTheReason)
{
    // Refused: missing or non-positive counts, a non-number, lower case, an extra word, too few
    // fields, hour 24, day 366 of the non-leap 2023, hexadecimal, and an end before the start.
    const char *bad[] = {
        "",
        "LAST",
        "LAST 0",
        "LAST -1",
        "LAST x",
        "last 3",
        "LASTDAY 3",
        "PERIOD 2024 123 05",
        "PERIOD 2024 123 05 2024 123 24",
        "PERIOD 2023 366 00 2023 366 01",
        "PERIOD 2024 0x7B 05 2024 124 00",
        "PERIOD 2024 124 00 2024 123 23",
    };
    for (const char *argument : bad) {
        try {
            // SkipEmptyParts turns "" into no words at all; any exception other than DownloadError
            // escapes and fails the test.
            tarsel::PeriodHours(QString(argument).split(u' ', Qt::SkipEmptyParts), Utc(2024, 123, 13));
            ADD_FAILURE() << "accepted \"" << argument << '"';
        } catch (const tarsel::DownloadError &e) {
            EXPECT_NE(std::string(e.what()).find("bad period argument"), std::string::npos) << e.what();
        }
    }
}

class TarselTest : public MainWindowTest {
protected:
    // The archive holds PRN120 at hours 05 and 07 of 2024 day 123, hour 06 only for PRN122, and an
    // empty PRN120 file at 08, which counts as having no messages.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        WriteConfig("PRN120");
        AddHour(120, Utc(2024, 123, 5), "hour five\r\n");
        AddHour(120, Utc(2024, 123, 7), "hour seven\r\n");
        AddHour(122, Utc(2024, 123, 6), "other GEO\r\n");
        AddHour(120, Utc(2024, 123, 8), ""); // an empty file holds no messages
    }
    // Writes the three CRLF lines the tool reads: server address, GEO PRN and a last line of 0; an
    // empty prn still writes the file, with an empty second line.
    void WriteConfig(const QByteArray &prn) { WriteFile(WorkPath("Tarsel_download.cfg"), "192.0.2.10\r\n" + prn + "\r\n0\r\n"); }
    void AddHour(int prn, const QDateTime &hour, const QByteArray &text, const QString &archive = "archive")
    {
        WriteFile(WorkPath(archive + "/" + tarsel::ArchivePath(prn, hour)), text);
    }
    // Runs the program in the working folder; returns its console output.
    QByteArray RunTool(const QStringList &arguments)
    {
        // The output is gathered piece by piece until the tool's output ends, then Finish waits
        // for it; the exit status is not checked, since tests judge by the list and the console
        // text.
        qv::ChildProcess tool;
        tool.Start(kTool, arguments);
        QByteArray output;
        tool.ReadPieces({}, [&](const QByteArray &piece) { output += piece; });
        tool.Finish();
        return output;
    }
    QByteArray List() const { return ReadAll(WorkPath("downloaded.lst")); }
    // Runs the download in this process at the UTC time now; returns the list it wrote.
    QByteArray RunAt(const QString &period, const QDateTime &now)
    {
        // Calling tarsel::Run in this process lets the test fix the current UTC time; its console
        // lines go to /dev/null and its return value is ignored.
        std::FILE *out = std::fopen("/dev/null", "w");
        tarsel::Run(period.split(u' '), now, out);
        std::fclose(out);
        return List();
    }
};

TEST_F(TarselTest, CopiesAndListsTheHourFilesOfThePeriod)
{
    // Hours 04 and 06 have no PRN120 file and 08's is empty, so only 05 and 07 are copied and
    // listed; the list ends lines with CRLF, the console with LF.
    const QByteArray output = RunTool({"PERIOD", "2024", "123", "04", "2024", "123", "08"});
    EXPECT_EQ(List(), "PRN120_2024_123_05.ems\r\nPRN120_2024_123_07.ems\r\n");
    EXPECT_EQ(ReadAll(WorkPath("PRN120_2024_123_05.ems")), "hour five\r\n");
    EXPECT_EQ(ReadAll(WorkPath("PRN120_2024_123_07.ems")), "hour seven\r\n");
    EXPECT_FALSE(QFile::exists(WorkPath("PRN120_2024_123_08.ems")));
    EXPECT_TRUE(output.contains("2024 123 05 PRN120_2024_123_05.ems\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("2024 123 06 no messages\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("ERROR:")) << output.toStdString();
}

// The console lines and the list of periods against one archive of PRN120 that QV_broadcast
// wrote: two hours at the end of 2022, none in 2023, the first hour of 2024, then hours 05 and
// 07 of day 123 (06 missing). Hours that hold messages keep a line each; the missing ones are
// told as runs, one missing hour in the old form. A period wholly after the archive's last
// hour says where the archive ends and how QV_broadcast adds the hours, where it can.
TEST_F(TarselTest, MissingHoursAreToldAsRunsAndAStaleArchiveIsNamedWithItsFix)
{
    // The hand-made archive is replaced by one that QV_broadcast writes; the link's name holds an
    // apostrophe, so the suggested command must quote it as '\''.
    ASSERT_TRUE(QDir(WorkPath("archive")).removeRecursively());
    Generate(WorkPath("archive"), 120,
             {Utc(2022, 365, 22), Utc(2022, 365, 23), Utc(2024, 1, 0), Utc(2024, 123, 5), Utc(2024, 123, 7)});
    ASSERT_TRUE(QFile::link(WorkPath("archive"), WorkPath("it's archive")));
    const QDateTime now = Utc(2024, 130, 12, 30); // QV_broadcast --if-stale adds 2024 129 11 to 130 12
    // The lines that all periods of the archive's first two years and more have in common.
    const QStringList held = {
        "2022 365 22 PRN120_2022_365_22.ems",
        "2022 365 23 PRN120_2022_365_23.ems",
        "2023 001 00 to 2023 365 23 no messages (8,760 hours)",
        "2024 001 00 PRN120_2024_001_00.ems",
        "2024 001 01 to 2024 123 04 no messages (2,932 hours)",
        "2024 123 05 PRN120_2024_123_05.ems",
        "2024 123 06 no messages",
        "2024 123 07 PRN120_2024_123_07.ems",
    };
    // Worked counts behind the expected lines: 2023 has 365 × 24 = 8,760 hours; 2024 001 01 to 123
    // 04 is 23 + 121 × 24 + 5 = 2,932; the first period is 4 + 8,760 + 122 × 24 + 11 = 11,703; the
    // tail up to 2100 is 5,848 hours of 2024 plus 27,758 days × 24 = 672,040, 2100 not being a
    // leap year.
    const QByteArray heldList = "PRN120_2022_365_22.ems\r\nPRN120_2022_365_23.ems\r\n"
                                "PRN120_2024_001_00.ems\r\nPRN120_2024_123_05.ems\r\nPRN120_2024_123_07.ems\r\n";
    // At now, LASTDAY runs from 129 12 to 130 11 and LAST 2 from 130 10 to 130 11; --if-stale adds
    // 129 11 to 130 12, 13 + 13 = 26 hours, so a stale period inside that window is told with the
    // plain command, one outside it with --prn, --from and --hours, and one after the current hour
    // with no command.
    const struct {
        const char *name;
        QByteArray prn;
        QByteArray settings; // Tarsel_download.ini, none when empty
        const char *period;
        QStringList lines; // the console lines, "%A%" standing for the archive folder
        QByteArray list;   // downloaded.lst, "%A%" and "%W%" for the archive and the working folder
    } cases[] = {
        {"gaps at the start, in the middle and at the end, a whole year and one hour missing", "PRN120", "",
         "PERIOD 2022 365 20 2024 123 10",
         QStringList{"PRN120, 11,703 hours from 2022 365 20 to 2024 123 10",
                     "2022 365 20 to 2022 365 21 no messages (2 hours)"} +
             held +
             QStringList{"2024 123 08 to 2024 123 10 no messages (3 hours)",
                         "5 message files listed in downloaded.lst"},
         heldList},
        {"2003 to 2100", "PRN120", "", "PERIOD 2003 001 00 2100 365 23",
         QStringList{"PRN120, 859,056 hours from 2003 001 00 to 2100 365 23",
                     "2003 001 00 to 2022 365 21 no messages (175,318 hours)"} +
             held +
             QStringList{"2024 123 08 to 2100 365 23 no messages (672,040 hours)",
                         "5 message files listed in downloaded.lst"},
         heldList},
        {"one hour with messages", "PRN120", "", "PERIOD 2024 123 07 2024 123 07",
         {"PRN120, 1 hour from 2024 123 07 to 2024 123 07", "2024 123 07 PRN120_2024_123_07.ems",
          "1 message file listed in downloaded.lst"},
         "PRN120_2024_123_07.ems\r\n"},
        {"one missing hour", "PRN120", "", "PERIOD 2024 123 06 2024 123 06",
         {"PRN120, 1 hour from 2024 123 06 to 2024 123 06", "2024 123 06 no messages"},
         "ERROR: no messages of PRN120 from 2024 123 06 to 2024 123 06 in the archive %A%\r\n"},
        {"within the missing year", "PRN120", "", "PERIOD 2023 100 00 2023 200 23",
         {"PRN120, 2,424 hours from 2023 100 00 to 2023 200 23",
          "2023 100 00 to 2023 200 23 no messages (2,424 hours)"},
         "ERROR: no messages of PRN120 from 2023 100 00 to 2023 200 23 in the archive %A%\r\n"},
        {"before the archive's first hour", "PRN120", "", "PERIOD 2010 001 00 2010 001 05",
         {"PRN120, 6 hours from 2010 001 00 to 2010 001 05",
          "2010 001 00 to 2010 001 05 no messages (6 hours)"},
         "ERROR: no messages of PRN120 from 2010 001 00 to 2010 001 05 in the archive %A%\r\n"},
        {"after the archive's end, before the hours --if-stale adds", "PRN120", "",
         "PERIOD 2024 123 08 2024 123 09",
         {"PRN120, 2 hours from 2024 123 08 to 2024 123 09",
          "2024 123 08 to 2024 123 09 no messages (2 hours)"},
         "ERROR: no messages of PRN120 from 2024 123 08 to 2024 123 09: the archive %A% ends at 2024 123 07; "
         "./QV_broadcast --if-stale --prn 120 --from 2024 123 08 --hours 2 in the working folder adds the "
         "period's hours\r\n"},
        {"after the archive's end, the last day", "PRN120", "", "LASTDAY",
         {"PRN120, 24 hours from 2024 129 12 to 2024 130 11",
          "2024 129 12 to 2024 130 11 no messages (24 hours)"},
         "ERROR: no messages of PRN120 from 2024 129 12 to 2024 130 11: the archive %A% ends at 2024 123 07; "
         "./QV_broadcast --if-stale in the working folder adds the 26 hours up to now\r\n"},
        {"after the archive's end, of an archive named in the settings", "PRN120",
         "ArchiveFolder=it's archive\n", "LAST 2",
         {"PRN120, 2 hours from 2024 130 10 to 2024 130 11",
          "2024 130 10 to 2024 130 11 no messages (2 hours)"},
         "ERROR: no messages of PRN120 from 2024 130 10 to 2024 130 11: the archive %A% ends at 2024 123 07; "
         "./QV_broadcast --if-stale --archive '%W%/it'\\''s archive' in the working folder adds the 26 "
         "hours up to now\r\n"},
        {"after the current hour", "PRN120", "", "PERIOD 2024 131 00 2024 131 01",
         {"PRN120, 2 hours from 2024 131 00 to 2024 131 01",
          "2024 131 00 to 2024 131 01 no messages (2 hours)"},
         "ERROR: no messages of PRN120 from 2024 131 00 to 2024 131 01: the archive %A% ends at 2024 123 07; "
         "the period begins after the current UTC hour 2024 130 12\r\n"},
        {"no hour of the PRN at all", "PRN126", "", "PERIOD 2024 123 05 2024 123 07",
         {"PRN126, 3 hours from 2024 123 05 to 2024 123 07",
          "2024 123 05 to 2024 123 07 no messages (3 hours)"},
         "ERROR: no messages of PRN126 from 2024 123 05 to 2024 123 07: the archive %A% holds no hour of "
         "PRN126; ./QV_broadcast --if-stale --prn 126 --from 2024 123 05 --hours 3 in the working folder "
         "adds the period's hours\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.prn);
        QFile::remove(WorkPath("Tarsel_download.ini"));
        if (!c.settings.isEmpty())
            WriteFile(WorkPath("Tarsel_download.ini"), c.settings);
        // The archive named in the expectations is the link when the settings name it, else the
        // working folder's archive.
        const QString archive = WorkPath(c.settings.isEmpty() ? "archive" : "it's archive");
        // A temporary file catches the console lines so they can be read back after rewinding;
        // each line is prefixed "Tarsel_download: " and the first names the server and the archive
        // served.
        std::FILE *out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        tarsel::Run(QString(c.period).split(u' '), now, out);
        std::rewind(out);
        QFile console;
        ASSERT_TRUE(console.open(out, QIODevice::ReadOnly));
        const QStringList lines =
            QStringList{"message server 192.0.2.10, served from the local archive %A%"} + c.lines;
        QString expected = "Tarsel_download: " + lines.join("\nTarsel_download: ") + "\n";
        EXPECT_EQ(QString::fromLocal8Bit(console.readAll()), expected.replace("%A%", archive));
        console.close();
        std::fclose(out);
        // %W% becomes the archive's parent, the working folder, as in the absolute path of the
        // --archive option.
        QString list = QString::fromLocal8Bit(c.list);
        EXPECT_EQ(QString::fromLocal8Bit(List()),
                  list.replace("%A%", archive).replace("%W%", QFileInfo(archive).path()));
    }
}

TEST_F(TarselTest, ServesTheArchiveFolderOfItsSettingsReadAsQuorvelIniIs)
{
    AddHour(120, Utc(2024, 123, 6), "elsewhere\r\n", "other archive");
    AddHour(120, Utc(2024, 123, 6), "semicolon\r\n", "hours;2024");
    const struct {
        QByteArray settings;
        QByteArray hour6; // the hour 06 served; empty: the default archive, which has none
    } cases[] = {
        {"ArchiveFolder=other archive\n", "elsewhere\r\n"},
        {"[General]\r\nArchiveFolder = hours;2024 \r\n", "semicolon\r\n"},
        {"[Archive]\nArchiveFolder=other archive\n", "elsewhere\r\n"},
        {"ArchiveFolder=hours;2024\n; ArchiveFolder=x\n#ArchiveFolder=x\nArchiveFolder=other archive\n", "elsewhere\r\n"},
        {"ArchiveFolder=\n", ""},
    };
    for (const auto &c : cases) {
        WriteFile(WorkPath("Tarsel_download.ini"), c.settings);
        // Removes the previous case's copy of hour 06 so the check below sees only this case's
        // copy.
        QFile::remove(WorkPath("PRN120_2024_123_06.ems"));
        // The period is passed as one argument holding spaces, which the tool accepts as it
        // accepts separate words.
        RunTool({"PERIOD 2024 123 05 2024 123 07"});
        const QByteArray served = c.hour6.isEmpty() ? "PRN120_2024_123_05.ems\r\nPRN120_2024_123_07.ems\r\n"
                                                    : "PRN120_2024_123_06.ems\r\n";
        EXPECT_EQ(List(), served) << c.settings.toStdString();
        if (!c.hour6.isEmpty()) {
            EXPECT_EQ(ReadAll(WorkPath("PRN120_2024_123_06.ems")), c.hour6) << c.settings.toStdString();
        }
    }
}

// A folder whose path is not valid UTF-8 cannot be named in the settings, which are text:
// it is said so, not that the folder is missing, though it is there and holds the hour.
TEST_F(TarselTest, ArchiveFolderWhosePathIsNotUtf8IsRefusedAsSuch)
{
    // The folder's name ends in the byte 0xFF, which is not valid UTF-8, so it is made with POSIX
    // mkdir on its bytes.
    const QByteArray folder = QFile::encodeName(WorkPath("rec")) + "\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const QByteArray hour = folder + '/' + QFile::encodeName(tarsel::ArchivePath(120, Utc(2024, 123, 6)));
    // Made by bytes: Qt cannot name such a folder.
    for (qsizetype slash = folder.size(); (slash = hour.indexOf('/', slash + 1)) > 0;)
        ::mkdir(hour.left(slash).constData(), 0700);
    // Nor remove it: the hour and its folders go by their bytes when the test ends.
    struct Remove {
        QByteArray folder, hour;
        // Removes the hour file, then each folder from the deepest up; the last pass truncates to
        // the archive folder itself, so it is removed too.
        ~Remove()
        {
            ::unlink(hour.constData());
            for (QByteArray path = hour; path.size() > folder.size();) {
                path.truncate(path.lastIndexOf('/'));
                ::rmdir(path.constData());
            }
        }
    } remove{folder, hour};
    std::FILE *f = std::fopen(hour.constData(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("hour\r\n", f);
    std::fclose(f);
    // The folder is named twice: relative, with the raw byte, and by its full path with a CRLF
    // end; both must be refused, with the invalid byte shown as U+FFFD, and nothing copied.
    for (const QByteArray &setting : {QByteArray("ArchiveFolder=rec\xff\n"), "ArchiveFolder=" + folder + "\r\n"}) {
        SCOPED_TRACE(setting.toStdString());
        WriteFile(WorkPath("Tarsel_download.ini"), setting);
        RunTool({"PERIOD 2024 123 06 2024 123 06"});
        const QString line = QString::fromUtf8(List());
        EXPECT_TRUE(line.startsWith("ERROR: the path of the message archive " + WorkPath("rec\uFFFD") +
                                    " that ArchiveFolder names in Tarsel_download.ini is not valid UTF-8 and "
                                    "cannot be used; name a folder whose path is valid UTF-8\r\n"))
            << line.toStdString();
        EXPECT_FALSE(QFile::exists(WorkPath("PRN120_2024_123_06.ems")));
    }
}

TEST_F(TarselTest, LastHoursEndBeforeTheCurrentUtcHour)
{
    // Retried once should the hour turn while the program runs.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // now is read once and PeriodHours gives the two hours the tool should list; the file for
        // the current hour must not be listed.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::vector<QDateTime> last2 = tarsel::PeriodHours({"LAST", "2"}, now);
        AddHour(120, last2[0], "earlier hour\r\n");
        AddHour(120, last2[1], "last hour\r\n");
        AddHour(120, last2[1].addSecs(3600), "current hour\r\n");
        RunTool({"LAST", "2"});
        // If the UTC hour turned during the run, the tool saw a different LAST 2 than the test, so
        // the attempt is not judged.
        if (QDateTime::currentDateTimeUtc().time().hour() != now.time().hour())
            continue;
        // DownloadedName gives the name each hour's copy has in the working folder, as the list
        // holds it.
        EXPECT_EQ(List(), (tarsel::DownloadedName(120, last2[0]) + "\r\n" + tarsel::DownloadedName(120, last2[1]) + "\r\n")
                              .toLatin1());
        return;
    }
}

TEST_F(TarselTest, FailuresWriteTheReasonAsTheListsFirstLine)
{
    const struct {
        const char *name;
        QByteArray prn; // line 2 of the configuration; empty: no configuration file
        QStringList arguments;
        const char *reason;
    } cases[] = {
        {"bad argument", "PRN120", {"LAST", "zero"}, "bad period argument \"LAST zero\""},
        {"unknown GEO PRN", "PRN999", {"PERIOD 2024 123 05 2024 123 07"}, "unknown GEO PRN \"PRN999\""},
        {"no GEO PRN", "", {"PERIOD 2024 123 05 2024 123 07"}, "unknown GEO PRN \"\""},
        {"no messages", "PRN120", {"PERIOD 2024 123 09 2024 123 23"}, "no messages of PRN120"},
        {"only empty files", "PRN120", {"PERIOD 2024 123 08 2024 123 08"}, "no messages of PRN120"},
        {"no messages of this GEO", "PRN124", {"PERIOD 2024 123 05 2024 123 07"}, "no messages of PRN124"},
    };
    // Every failure leaves a list of exactly one CRLF-ended line that starts with "ERROR: " and
    // gives the reason, and the reason is not printed on the console.
    for (const auto &c : cases) {
        WriteConfig(c.prn);
        const QByteArray output = RunTool(c.arguments);
        const QByteArray list = List();
        EXPECT_TRUE(list.startsWith("ERROR: ")) << c.name << ": " << list.toStdString();
        EXPECT_TRUE(list.contains(c.reason)) << c.name << ": " << list.toStdString();
        EXPECT_EQ(list.count("\r\n"), 1) << c.name;
        // Said in the list alone, which the main program shows.
        EXPECT_FALSE(output.contains(c.reason)) << c.name << ": " << output.toStdString();
    }
    // Without a configuration file the tool still writes a list, whose line says it cannot read
    // the configuration.
    QFile::remove(WorkPath("Tarsel_download.cfg"));
    RunTool({"LASTDAY"});
    EXPECT_TRUE(List().startsWith("ERROR: cannot read Tarsel_download.cfg")) << List().toStdString();
}

// Only a list that cannot be written leaves the console to say why, and says it once.
TEST_F(TarselTest, AListThatCannotBeWrittenIsToldOnTheConsoleOnce)
{
    // A folder at the list's name makes the list unwritable; that failure alone goes to the
    // console, after "download failed: ", exactly once.
    ASSERT_TRUE(QDir(WorkPath("")).mkdir("downloaded.lst"));
    const QByteArray output = RunTool({"PERIOD", "2024", "123", "05", "2024", "123", "07"});
    const QByteArray reason = "Cannot write file \"downloaded.lst\". Permission denied";
    EXPECT_TRUE(output.contains("download failed: " + reason + "\n")) << output.toStdString();
    EXPECT_EQ(output.count(reason), 1) << output.toStdString();
}

TEST_F(TarselTest, DownloadStepRunsTheToolAndItsListDecidesTheRun)
{
    // The tool is linked in as Tarsel_download in the working folder, the program the download
    // step starts.
    ASSERT_TRUE(QFile::link(kTool, WorkPath("Tarsel_download")));
    form_->PRNComboBox->SetText("PRN120");
    form_->Period->SetChecked(true);
    const char *period[] = {"2024", "123", "05", "2024", "123", "07"};
    qv::ComboBox *fields[] = {form_->Y0, form_->D0, form_->HH0, form_->Y1, form_->D1, form_->HH1};
    for (int i = 0; i < 6; ++i)
        fields[i]->SetText(period[i]);

    form_->WriteDownloadConfig();
    form_->RunDownload();
    EXPECT_FALSE(form_->DownloadFailed());
    EXPECT_FALSE(form_->ErrorFound());
    EXPECT_EQ(List(), "PRN120_2024_123_05.ems\r\nPRN120_2024_123_07.ems\r\n");
    // The tool's console lines reach the status prefixed with its name, and the step ends with a
    // blank line.
    EXPECT_TRUE(Added().contains("Tarsel_download: 2024 123 07 PRN120_2024_123_07.ems")) << Added().join("|").toStdString();
    EXPECT_EQ(Added().last(), "");

    form_->PRNComboBox->SetText("PRN131");
    form_->WriteDownloadConfig();
    form_->RunDownload();
    EXPECT_TRUE(form_->DownloadFailed());
    ASSERT_GE(Added().size(), 2);
    // The list's error line is the second to last status line, before the blank, and appears only
    // once though the tool also ran.
    EXPECT_TRUE(Added().last(2).first().startsWith("ERROR: no messages of PRN131"))
        << Added().join('|').toStdString();
    EXPECT_EQ(Added().last(), "");
    EXPECT_EQ(Added().filter("no messages of PRN131").size(), 1) << Added().join('|').toStdString();
}

// What a folder holds decides how a period without messages is told, as it decides whether
// QV_broadcast writes there. A folder it would not fill - recordings, also when marked or
// when the working folder's archive/ is a link to them or holds hours made by hand - is told
// by what it holds of the PRN (its first and last hour, or none), and no command is named. A
// folder it would fill - one of its own hours, whatever its name or the path to it, or an
// empty one - keeps the way to add them.
TEST_F(TarselTest, OnlyAFolderQvBroadcastWouldFillIsToldToBeFilledAndOthersAreToldWhatTheyHold)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString recordings = elsewhere.filePath("sbas"), marked = elsewhere.filePath("marked"),
                  generated = elsewhere.filePath("generated"), empty = elsewhere.filePath("empty"),
                  handMade = elsewhere.filePath("hand-made"), own = elsewhere.filePath("own");
    // Recordings and the marked folder hold one PRN124 hour of 2011; recordings also hold PRN122
    // at 2025 046 12, 13 and 050 00, and an empty file at 051 00 that does not count as their last
    // hour.
    for (const QString &folder : {recordings, marked})
        WriteFile(folder + "/" + tarsel::ArchivePath(124, Utc(2011, 88, 15)), "recorded\r\n");
    for (const QDateTime &hour : {Utc(2025, 46, 12), Utc(2025, 46, 13), Utc(2025, 50, 0)})
        WriteFile(recordings + "/" + tarsel::ArchivePath(122, hour), "recorded\r\n");
    WriteFile(recordings + "/" + tarsel::ArchivePath(122, Utc(2025, 51, 0)), ""); // holds no message
    // The marker file does not make the folder count as filled by QV_broadcast: its case is told
    // like the plain recordings.
    WriteFile(marked + "/generated-by-QV_broadcast.txt", "written by QV_broadcast\r\n");
    Generate(generated, 124, {Utc(2011, 88, 15)});
    Generate(own, 120, {Utc(2024, 123, 5), Utc(2024, 123, 7)});
    ASSERT_TRUE(QDir().mkpath(empty));
    // The fixture's archive/ of hours made by hand takes turns with the others as archive/.
    ASSERT_TRUE(QDir().rename(WorkPath("archive"), handMade));
    // At 12:30 on day 60, LAST 26 covers 059 10 to 060 11 and LASTDAY 059 12 to 060 11.
    const QDateTime now = Utc(2025, 60, 12, 30);
    const struct {
        const char *name;
        QString folder; // ArchiveFolder; empty: none set
        QByteArray prn;
        const char *period;
        QString line; // downloaded.lst; "%A%" stands for the archive as the download names it
        QString workingArchive = {}; // the folder moved in as archive/ of the working folder
        bool linked = false;         // archive/ is a link to it instead
    } cases[] = {
        {"recordings, one hour of the PRN", recordings, "PRN124", "PERIOD 2025 046 14 2025 046 17",
         "ERROR: no messages of PRN124 from 2025 046 14 to 2025 046 17 in the archive %A%, whose only hour "
         "of PRN124 is 2011 088 15\r\n"},
        {"recordings, a Last mode", recordings, "PRN124", "LAST 26",
         "ERROR: no messages of PRN124 from 2025 059 10 to 2025 060 11 in the archive %A%, whose only hour "
         "of PRN124 is 2011 088 15\r\n"},
        {"recordings, a period between their hours", recordings, "PRN122", "PERIOD 2025 047 00 2025 047 05",
         "ERROR: no messages of PRN122 from 2025 047 00 to 2025 047 05 in the archive %A%, whose first hour "
         "of PRN122 is 2025 046 12 and last 2025 050 00\r\n"},
        {"recordings, a period after their last hour with messages", recordings, "PRN122", "LASTDAY",
         "ERROR: no messages of PRN122 from 2025 059 12 to 2025 060 11 in the archive %A%, whose first hour "
         "of PRN122 is 2025 046 12 and last 2025 050 00\r\n"},
        {"recordings without the PRN", recordings, "PRN126", "PERIOD 2025 046 12 2025 046 13",
         "ERROR: no messages of PRN126 from 2025 046 12 to 2025 046 13: the archive %A% holds no hour of "
         "PRN126\r\n"},
        {"recordings that hold the mark", marked, "PRN124", "PERIOD 2025 046 14 2025 046 17",
         "ERROR: no messages of PRN124 from 2025 046 14 to 2025 046 17 in the archive %A%, whose only hour "
         "of PRN124 is 2011 088 15\r\n"},
        {"working folder's archive, a link to recordings", "", "PRN122", "LASTDAY",
         "ERROR: no messages of PRN122 from 2025 059 12 to 2025 060 11 in the archive %A%, whose first hour "
         "of PRN122 is 2025 046 12 and last 2025 050 00\r\n",
         recordings, true},
        {"working folder's archive of hours made by hand", "", "PRN120", "LAST 2",
         "ERROR: no messages of PRN120 from 2025 060 10 to 2025 060 11 in the archive %A%, whose first hour "
         "of PRN120 is 2024 123 05 and last 2024 123 07\r\n",
         handMade},
        {"working folder's archive of generated hours", "", "PRN120", "LAST 2",
         "ERROR: no messages of PRN120 from 2025 060 10 to 2025 060 11: the archive %A% ends at 2024 123 07; "
         "./QV_broadcast --if-stale in the working folder adds the 26 hours up to now\r\n",
         own},
        {"working folder's archive of generated hours named by its full path", WorkPath("archive/"), "PRN126",
         "PERIOD 2025 046 12 2025 046 13",
         "ERROR: no messages of PRN126 from 2025 046 12 to 2025 046 13: the archive %A% holds no hour of "
         "PRN126; ./QV_broadcast --if-stale --prn 126 --from 2025 046 12 --hours 2 in the working folder "
         "adds the period's hours\r\n",
         own},
        {"working folder's archive, a link to generated hours", "", "PRN120", "LAST 2",
         "ERROR: no messages of PRN120 from 2025 060 10 to 2025 060 11: the archive %A% ends at 2024 123 07; "
         "./QV_broadcast --if-stale in the working folder adds the 26 hours up to now\r\n",
         own, true},
        {"folder of generated hours", generated, "PRN124", "PERIOD 2025 046 14 2025 046 17",
         "ERROR: no messages of PRN124 from 2025 046 14 to 2025 046 17: the archive %A% ends at 2011 088 15; "
         "./QV_broadcast --if-stale --archive %A% --prn 124 --from 2025 046 14 --hours 4 in the working "
         "folder adds the period's hours\r\n"},
        {"empty folder", empty, "PRN124", "LAST 2",
         "ERROR: no messages of PRN124 from 2025 060 10 to 2025 060 11: the archive %A% holds no hour of "
         "PRN124; ./QV_broadcast --if-stale --archive %A% in the working folder adds the 26 hours up to "
         "now\r\n"},
    };
    // Each case writes the settings, an empty file when no folder is named, installs its folder as
    // archive/ by link or rename, runs at now, then removes the link or moves the folder back for
    // the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteConfig(c.prn);
        WriteFile(WorkPath("Tarsel_download.ini"),
                  c.folder.isEmpty() ? "" : ("ArchiveFolder=" + c.folder).toUtf8());
        if (c.linked) {
            ASSERT_TRUE(QFile::link(c.workingArchive, WorkPath("archive")));
        } else if (!c.workingArchive.isEmpty()) {
            ASSERT_TRUE(QDir().rename(c.workingArchive, WorkPath("archive")));
        }
        // cleanPath drops the trailing slash of WorkPath("archive/"), as the download names the
        // archive.
        const QString archive = QDir::cleanPath(c.folder.isEmpty() ? WorkPath("archive") : c.folder);
        EXPECT_EQ(QString::fromLocal8Bit(RunAt(c.period, now)), QString(c.line).replace("%A%", archive));
        if (c.linked) {
            ASSERT_TRUE(QFile::remove(WorkPath("archive")));
        } else if (!c.workingArchive.isEmpty()) {
            ASSERT_TRUE(QDir().rename(WorkPath("archive"), c.workingArchive));
        }
    }
}

// The download's hour copies and its list replace whatever entry stands at their names: a
// link there gives way to a file of its own, and the file it led to - a user's recording
// outside the working folder - keeps its bytes; a link that leads nowhere gets no target.
TEST_F(TarselTest, HourCopiesAndTheListReplaceALinkAtTheirNameAndLeaveItsTargetAlone)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QByteArray users = "the user's own recording\r\n";
    const struct {
        const char *name;
        const char *entry; // the name in the working folder that is a link beforehand
        bool dangling;
        const char *period;
        QByteArray content; // what the entry holds afterwards (its start, for an error)
    } cases[] = {
        {"hour copy", "PRN120_2024_123_05.ems", false, "PERIOD 2024 123 05 2024 123 07", "hour five\r\n"},
        {"hour copy over a link that leads nowhere", "PRN120_2024_123_07.ems", true,
         "PERIOD 2024 123 05 2024 123 07", "hour seven\r\n"},
        {"list", "downloaded.lst", false, "PERIOD 2024 123 05 2024 123 07",
         "PRN120_2024_123_05.ems\r\nPRN120_2024_123_07.ems\r\n"},
        {"list of a failed download", "downloaded.lst", false, "PERIOD 2024 123 09 2024 123 09",
         "ERROR: no messages of PRN120"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own target folder; a dangling link's target lies under a "gone"
        // folder that is never created.
        const QString target =
            outside.filePath(QString("case %1/%2").arg(n++).arg(c.dangling ? "gone/x" : "x"));
        if (!c.dangling)
            WriteFile(target, users);
        // Removes the entry a previous case's run left, so the link can be made at its name.
        QFile::remove(WorkPath(c.entry));
        ASSERT_TRUE(QFile::link(target, WorkPath(c.entry)));

        RunTool(QString(c.period).split(u' '));
        const QFileInfo entry(WorkPath(c.entry));
        // The entry must end as a regular file, not the link, while the target keeps the user's
        // bytes or, when dangling, stays nonexistent with no folder made for it.
        EXPECT_FALSE(entry.isSymLink());
        EXPECT_TRUE(entry.isFile());
        const QByteArray content = ReadAll(WorkPath(c.entry));
        EXPECT_TRUE(content.startsWith(c.content)) << content.toStdString();
        if (c.dangling)
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).path()));
        else
            EXPECT_EQ(ReadAll(target), users);
        // No hidden file whose name starts with a dot may remain in the working folder after the
        // run.
        const QStringList hidden =
            QDir(WorkPath(".")).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\."));
        EXPECT_EQ(hidden, QStringList()) << "a temporary file is left";
    }
}
