// The run command's first-start step (QV_broadcast --first-start): the download tool's
// configuration and the period selection written as the program writes them, only where they
// are missing, so that the first window has a GEO PRN and a whole period of the archive.
#include "platform/core/Process.h"
#include "platform/core/StringList.h"
#include "standins/broadcast/FirstStart.h"
#include "tests/shell/ShellFixture.h"

namespace {

using namespace qv::broadcast;

// The run command's own arguments.
const QStringList kRunCommandArguments = {"--if-stale", "--first-start"};

std::vector<std::string> Args(const QStringList &arguments) {
    std::vector<std::string> out;
    for (const QString &a : arguments)
        out.push_back(a.toStdString());
    return out;
}

struct FirstStart : ShellFixture {
    void Clear() {
        for (const char *name : {"Tarsel_download.cfg", "frmwrk.cnf", "Quorvel.ini"})
            QFile::remove(workDir.filePath(name));
    }
    // Runs the built QV_broadcast in the working folder; returns its output.
    QByteArray RunBroadcast(const QStringList &arguments) {
        qv::ChildProcess child;
        child.Start(QStringLiteral(QV_BROADCAST), arguments);
        QByteArray output;
        child.ReadPieces({}, [&](const QByteArray &piece) { output += piece; });
        child.Finish();
        return output;
    }
};

const Seconds k2024Day123At1327 = HourStart(2024, 123, 13) + 27 * 60;

} // namespace

TEST_F(FirstStart, FilesNameTheConfiguredServerAndTheLastDayOfWholeHoursWritten) {
    const struct {
        const char *name;
        QStringList arguments;
        Seconds now;
        QByteArray settings; // Quorvel.ini; empty: none
        QByteArray config;
        QByteArray period;
    } cases[] = {
        {"run command", kRunCommandArguments, k2024Day123At1327, "", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"configured server", kRunCommandArguments, k2024Day123At1327,
         "[General]\r\nMessageServerAddress = 10.1.2.3 \r\n", "10.1.2.3\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"server that is no address", kRunCommandArguments, k2024Day123At1327,
         "MessageServerAddress=10.1.2.300\n", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"server with a leading zero", kRunCommandArguments, k2024Day123At1327,
         "MessageServerAddress=010.0.0.1\n", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"first hour of a year", kRunCommandArguments, HourStart(2025, 1, 0) + 30 * 60, "",
         "192.0.2.10\r\nPRN120\r\n0\r\n", "1\r\n366\r\n2024\r\n0\r\n366\r\n2024\r\n23\r\n"},
        {"earlier hours without PRN120",
         {"--first-start", "--from", "2024", "100", "05", "--hours", "3", "--prn", "126", "--prn", "124"},
         k2024Day123At1327,
         "",
         "192.0.2.10\r\nPRN126\r\n0\r\n",
         "1\r\n100\r\n2024\r\n5\r\n100\r\n2024\r\n7\r\n"},
        {"no hour ended yet",
         {"--first-start", "--from", "2024", "123", "13", "--hours", "2"},
         k2024Day123At1327,
         "",
         "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n123\r\n2024\r\n13\r\n123\r\n2024\r\n14\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        if (!c.settings.isEmpty())
            WriteFile("Quorvel.ini", c.settings);
        const ArchiveRequest request = ParseArguments(Args(c.arguments), c.now);
        ASSERT_TRUE(request.firstStart);
        EXPECT_EQ(WriteFirstStartFiles(request, c.now),
                  (std::vector<std::string>{"Tarsel_download.cfg", "frmwrk.cnf"}));
        EXPECT_EQ(ReadFile("Tarsel_download.cfg"), c.config);
        EXPECT_EQ(ReadFile("frmwrk.cnf"), c.period);
    }
}

TEST_F(FirstStart, FilesThatAreThereAreNeverReplaced) {
    const QByteArray userConfig = "10.9.8.7\nPRN131\n0\n";
    const QByteArray emptyPeriod = ""; // unreadable for the program, but there
    const struct {
        bool config, period; // present before the step
    } cases[] = {{true, false}, {false, true}, {true, true}};
    const ArchiveRequest request = ParseArguments(Args(kRunCommandArguments), k2024Day123At1327);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << ", period " << c.period);
        Clear();
        std::vector<std::string> expected;
        if (c.config)
            WriteFile("Tarsel_download.cfg", userConfig);
        else
            expected.push_back("Tarsel_download.cfg");
        if (c.period)
            WriteFile("frmwrk.cnf", emptyPeriod);
        else
            expected.push_back("frmwrk.cnf");
        EXPECT_EQ(WriteFirstStartFiles(request, k2024Day123At1327), expected);
        EXPECT_EQ(ReadFile("Tarsel_download.cfg"), c.config ? userConfig : "192.0.2.10\r\nPRN120\r\n0\r\n");
        EXPECT_EQ(ReadFile("frmwrk.cnf"),
                  c.period ? emptyPeriod : QByteArray("1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"));
    }
}

TEST_F(FirstStart, FirstWindowAfterTheRunCommandCanRunAtOnceAndClosesWithoutAnError) {
    const QByteArray output = RunBroadcast(kRunCommandArguments);
    EXPECT_FALSE(output.contains("ERROR")) << output.toStdString();

    // Every hour of the period is in the archive, the last hour ("Last 1 hours") included.
    qv::StringList period;
    period.LoadFromFile(workDir.filePath("frmwrk.cnf"));
    ASSERT_EQ(period.Count(), 7);
    const Seconds from = HourStart(period[2].toInt(), period[1].toInt(), period[3].toInt());
    const Seconds to = HourStart(period[5].toInt(), period[4].toInt(), period[6].toInt());
    EXPECT_EQ(to - from, 23 * 3600);
    for (Seconds hour = from; hour <= to; hour += 3600)
        EXPECT_TRUE(QFile::exists(workDir.filePath(QString::fromStdString("archive/" + HourPath(120, hour)))))
            << HourPath(120, hour);

    TMainFrm &f = Open();
    EXPECT_EQ(f.PRNComboBox->Text(), "PRN120");
    EXPECT_EQ(f.Status->Lines().Count(), 0) << f.Status->Lines().Strings().join('\n').toStdString();
    EXPECT_EQ(Radios(f), "100");
    EXPECT_EQ(f.Nh->Text(), "1");
    EXPECT_EQ(Enabled(f), "1/000000");
    EXPECT_TRUE(f.ValidatePeriod());
    for (qv::ComboBox *box : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
        EXPECT_FALSE(box->Text().isEmpty());
    const QByteArray written = ReadFile("frmwrk.cnf");
    f.close();
    EXPECT_EQ(f.Status->Lines().Count(), 0) << f.Status->Lines().Strings().join('\n').toStdString();
    EXPECT_EQ(ReadFile("frmwrk.cnf"), written); // the program saves the same bytes

    // A later start keeps what the program wrote meanwhile.
    WriteFile("Tarsel_download.cfg", "192.0.2.10\r\nPRN124\r\n0\r\n");
    const QByteArray again = RunBroadcast(kRunCommandArguments);
    EXPECT_FALSE(again.contains("first start")) << again.toStdString();
    EXPECT_EQ(ReadFile("Tarsel_download.cfg"), "192.0.2.10\r\nPRN124\r\n0\r\n");
    EXPECT_EQ(ReadFile("frmwrk.cnf"), written);
}
