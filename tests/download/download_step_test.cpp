// The main program's side of the download: the configuration file, the period argument,
// judging the download list, and running the tool.
#include "shell/Settings.h"
#include "tests/runner/MainWindowFixture.h"

#include <QFile>
#include <array>
#include <optional>

namespace {

// Returns the literal "<missing>" when the file cannot be opened, so an absent configuration never
// compares equal to any expected bytes, even an empty string, and the failure message shows why.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates so each write replaces the whole file; ASSERT_TRUE inside a void helper only leaves
// the helper, so the calling test goes on after a failed open.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class DownloadStepTest : public MainWindowTest {
protected:
    QByteArray Config() const { return ReadAll(WorkPath("Tarsel_download.cfg")); }
};

TEST_F(DownloadStepTest, ConfigurationHasThreeLinesWithOrWithoutAGeoPrn)
{
    // Index -1 leaves no GEO selected: the second line is empty but still written, so the file
    // keeps exactly three CRLF-ended lines.
    form_->PRNComboBox->SetItemIndex(-1);
    form_->WriteDownloadConfig();
    EXPECT_EQ(Config(), "192.0.2.10\r\n\r\n0\r\n");

    form_->PRNComboBox->SetText("PRN124");
    form_->WriteDownloadConfig();
    EXPECT_EQ(Config(), "192.0.2.10\r\nPRN124\r\n0\r\n");
    // A second write yields the same bytes, so the file is replaced and not appended to; writing
    // the configuration adds nothing to SelectedPRN either.
    form_->WriteDownloadConfig();
    EXPECT_EQ(Config(), "192.0.2.10\r\nPRN124\r\n0\r\n");
    EXPECT_EQ(form_->SelectedPRN->Items().Count(), 0);
}

TEST_F(DownloadStepTest, ServerAddressComesFromTheInstallationSettings)
{
    const struct {
        QByteArray settings;
        QString address;
    } cases[] = {
        {"MessageServerAddress=10.1.2.3\n", "10.1.2.3"},
        {"MessageServerAddress = 10.1.2.3 \r\n", "10.1.2.3"},
        {"", "192.0.2.10"},
        {"MessageServerAddress=server.example\n", "192.0.2.10"},
        {"MessageServerAddress=300.1.2.3\n", "192.0.2.10"},
        {"MessageServerAddress=010.0.0.1\n", "192.0.2.10"},
        {"MessageServerAddress=10.0.00.1\n", "192.0.2.10"},
        {"MessageServerAddress=10.0.0.0\n", "10.0.0.0"},
        {"MessageServerAddress=\"10.1.2.3\\nPRN131\"\n", "192.0.2.10"},
    };
    form_->PRNComboBox->SetText("PRN120");
    // Only a dotted quad of four decimal parts from 0 to 255, without leading zeros, is taken,
    // after trimming spaces and line ends; a host name, 300, 010, 00 or a quoted value holding an
    // escaped newline all give the default address, so no extra line can reach the configuration.
    for (const auto &c : cases) {
        WriteFile(WorkPath("Quorvel.ini"), c.settings);
        EXPECT_EQ(MessageServerAddress(), c.address) << c.settings.toStdString();
        form_->WriteDownloadConfig();
        // Whatever the settings hold, the address becomes the first line and the PRN stays on the
        // second.
        EXPECT_EQ(Config(), (c.address + "\r\nPRN120\r\n0\r\n").toLatin1());
    }
}

TEST_F(DownloadStepTest, FailedWriteThrowsAndTheNextWriteHasThreeLinesAgain)
{
    form_->PRNComboBox->SetText("PRN126");
    // A folder standing at the configuration's name makes the write fail, which must throw rather
    // than leave a partial file, and must still add nothing to SelectedPRN.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Tarsel_download.cfg"));
    EXPECT_ANY_THROW(form_->WriteDownloadConfig());
    EXPECT_EQ(form_->SelectedPRN->Items().Count(), 0);
    ASSERT_TRUE(QDir(dir_.path()).rmdir("Tarsel_download.cfg"));
    // With the folder gone the next write succeeds in full, so the failed one left no state
    // behind.
    form_->WriteDownloadConfig();
    EXPECT_EQ(Config(), "192.0.2.10\r\nPRN126\r\n0\r\n");
}

TEST_F(DownloadStepTest, PeriodArgumentFollowsTheCheckedModeWithFieldsAsTyped)
{
    // None leaves all three modes unchecked; its case expects a PERIOD argument, so Period is what
    // is built when nothing is checked.
    enum Mode { Last, LastDay, Period, None };
    const struct {
        Mode mode;
        const char *nh;
        std::array<const char *, 6> fromTo; // Y0 D0 HH0 Y1 D1 HH1
        const char *argument;
    } cases[] = {
        {Last, "12", {"2006", "120", "05", "2006", "121", "00"}, "LAST 12"},
        {Last, "5", {}, "LAST 5"},
        {LastDay, "12", {"2006", "120", "05", "2006", "121", "00"}, "LASTDAY"},
        {Period, "12", {"2006", "120", "05", "2006", "121", "00"}, "PERIOD 2006 120 05 2006 121 00"},
        {Period, "12", {"2006", "120", "5", "2006", "121", "0"}, "PERIOD 2006 120 5 2006 121 0"},
        {None, "12", {"2024", "1", "00", "2024", "2", "23"}, "PERIOD 2024 1 00 2024 2 23"},
    };
    for (const auto &c : cases) {
        // All three flags are set in every case so a mode checked by an earlier case does not
        // carry over.
        form_->Last->SetChecked(c.mode == Last);
        form_->LastDay->SetChecked(c.mode == LastDay);
        form_->Period->SetChecked(c.mode == Period);
        form_->Nh->SetText(c.nh);
        qv::ComboBox *fields[] = {form_->Y0, form_->D0, form_->HH0, form_->Y1, form_->D1, form_->HH1};
        for (int i = 0; i < 6; ++i)
            fields[i]->SetText(c.fromTo[i] ? c.fromTo[i] : "");
        EXPECT_EQ(form_->BuildPeriodArgument(), c.argument);
    }
}

// The two status lines a missing or empty list adds: the reason and a blank separator.
const QStringList kNoList = {"ERROR: downloaded.lst is missing or empty: no messages to analyse", ""};

TEST_F(DownloadStepTest, DownloadListJudgedByItsFirstLineOnly)
{
    const struct {
        const char *name;
        std::optional<QByteArray> list; // nullopt: no list at all
        bool failed;
        QStringList added;
    } cases[] = {
        {"missing", std::nullopt, true, kNoList},
        {"zero bytes", QByteArray(), true, kNoList},
        {"file names", "PRN120_2024_123_05.ems\r\nPRN120_2024_123_06.ems\r\n", false, {}},
        {"file name, LF line ends", "PRN120_2024_123_05.ems\n", false, {}},
        {"marker at the start", "ERROR: unknown GEO PRN\r\n", true, {"ERROR: unknown GEO PRN", ""}},
        {"marker after other text", "Tarsel: ERROR: no messages\r\nx.ems\r\n", true,
         {"Tarsel: ERROR: no messages", ""}},
        {"marker in lower case", "error: no messages\r\n", false, {}},
        {"marker only in a later line", "a.ems\r\nERROR: lost\r\n", false, {}},
        {"empty first line", "\r\nERROR: lost\r\n", false, {}},
    };
    // Cases show the rule: the first line fails the run when it contains "ERROR:" anywhere,
    // matched case-sensitively; later lines and an empty first line never fail it.
    for (const auto &c : cases) {
        // Removes the previous case's list so "missing" really means no file.
        QFile::remove(WorkPath("downloaded.lst"));
        if (c.list)
            WriteFile(WorkPath("downloaded.lst"), *c.list);
        // Clearing the flag and noting the line count lets each case see only the lines it added
        // itself.
        form_->SetErrorFlag(false);
        const int before = form_->Status->Lines().Count();
        EXPECT_EQ(form_->DownloadFailed(), c.failed) << c.name;
        EXPECT_EQ(form_->Status->Lines().Strings().mid(before), c.added) << c.name;
        // Only a list that is not there raises the run's error flag.
        EXPECT_EQ(form_->ErrorFound(), c.added == kNoList) << c.name;
    }
}

TEST_F(DownloadStepTest, ToolThatCannotStartNeverLetsAnEarlierListPass)
{
    // A passing list is left from before; RunDownload must delete it before starting the tool, so
    // a tool that cannot start leaves no list and the run fails.
    WriteFile(WorkPath("downloaded.lst"), "PRN120_2024_123_05.ems\r\n");
    form_->LastDay->SetChecked(true);
    form_->RunDownload();
    EXPECT_FALSE(QFile::exists(WorkPath("downloaded.lst")));
    EXPECT_TRUE(form_->DownloadFailed());
    EXPECT_TRUE(form_->ErrorFound());
    // The missing list is not explained a second time.
    ASSERT_EQ(Added().size(), 2) << Added().join('|').toStdString();
    // The start error names the tool's path in the working folder, followed by a blank line.
    EXPECT_TRUE(Added()[0].startsWith("ERROR: ") && Added()[0].contains(WorkPath("Tarsel_download")))
        << Added()[0].toStdString();
    EXPECT_EQ(Added()[1], "");
}
