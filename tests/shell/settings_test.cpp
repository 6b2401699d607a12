// Restoring the GEO PRN and the period selection, and saving the selection on close.
#include "tests/shell/ShellFixture.h"

namespace {

// Status lines are compared whole: the load text appears when frmwrk.cnf cannot be read as
// settings, and the write text when closing cannot save it.
const QString kCannotLoad = "-------ERROR FOUND: CANNOT LOAD CONFIGURATION FILE";
const QString kCannotWrite = "-------ERROR FOUND: CANNOT WRITE CONFIGURATION FILE";

using Settings = ShellFixture;

TEST_F(Settings, FirstStartWithNoFilesOpensWithTheFormsDefaults)
{
    // With neither file present, no PRN is selected, Last is checked with Nh at "1", the From and
    // To boxes are empty, and only the load error is reported, with no box shown.
    TMainFrm &f = Open();
    EXPECT_EQ(f.PRNComboBox->ItemIndex(), -1);
    EXPECT_EQ(f.PRNComboBox->Text(), "");
    EXPECT_EQ(f.Status->Lines().Strings(), QStringList({kCannotLoad}));
    EXPECT_EQ(Radios(f), "100");
    EXPECT_EQ(f.Nh->Text(), "1");
    EXPECT_EQ(Enabled(f), "1/000000");
    for (qv::ComboBox *c : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
        EXPECT_EQ(c->Text(), "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Settings, GeoPrnComesBackFromTheSecondLineOfTheDownloadConfiguration)
{
    struct Case {
        const char *file; // nullptr: no file
        int index;
    };
    // The second line must equal a list entry exactly. "PRN126" selects index 3 of PRN120, PRN122,
    // PRN124, PRN126 and PRN131. A second line that exists but matches no entry gives index 0,
    // while a missing one leaves -1.
    const Case cases[] = {
        {"127.0.0.1\r\nPRN126\r\n0\r\n", 3},
        {"127.0.0.1\r\nPRN131\r\n0\r\n", 4},
        {"127.0.0.1\nPRN124\n0\n", 2},       // LF line ends
        {"127.0.0.1\r\nprn126\r\n0\r\n", 0},  // case-sensitive
        {"127.0.0.1\r\nPRN126 \r\n0\r\n", 0}, // trailing blank
        {"127.0.0.1\r\n\r\n0\r\n", 0},        // empty second line
        {"127.0.0.1\r\n", -1},                // one line
        {"", -1},
        {nullptr, -1},
    };
    for (const Case &c : cases) {
        // Removed each round so that a file from an earlier case never reaches the "no file" case.
        QFile::remove(workDir.filePath("Tarsel_download.cfg"));
        if (c.file)
            WriteFile("Tarsel_download.cfg", c.file);
        // Built without being shown, so the period selection is not restored and the empty status
        // reflects the PRN restore alone.
        TMainFrm &f = Open(false);
        EXPECT_EQ(f.PRNComboBox->ItemIndex(), c.index) << (c.file ? c.file : "no file");
        EXPECT_EQ(f.Status->Lines().Count(), 0);
    }
}

TEST_F(Settings, SavedSelectionComesBackAtTheNextStart)
{
    TMainFrm &f = Open();
    f.Period->SetChecked(true);
    f.D0->SetText("12");
    f.Y0->SetText(" 2010");
    f.HH0->SetText("05");
    f.D1->SetText("$10");
    f.Y1->SetText("2011");
    f.HH1->SetText("-1");
    f.Nh->SetText("7");
    f.close();
    EXPECT_FALSE(f.isVisible());
    // The file holds the mode number (3 for Period), then D0 Y0 HH0 D1 Y1 HH1 as plain decimals: "
    // 2010" loses its blank, "05" becomes 5, "$10" becomes 16, and "-1" stays. Nh is not written.
    EXPECT_EQ(ReadFile("frmwrk.cnf"), "3\r\n12\r\n2010\r\n5\r\n16\r\n2011\r\n-1\r\n");

    TMainFrm &g = Open();
    EXPECT_EQ(g.Status->Lines().Count(), 0);
    EXPECT_EQ(Radios(g), "001");
    EXPECT_EQ(Enabled(g), "0/111111");
    // Values come back as they were stored, so "05" returns as "5".
    EXPECT_EQ(g.HH0->Text(), "5");
    EXPECT_EQ(g.D1->Text(), "16");
    EXPECT_EQ(g.Nh->Text(), "1"); // the hour count is not kept
}

TEST_F(Settings, RestoringReadsWhatItCanAndReportsTheRest)
{
    struct Case {
        const char *file;
        const char *radios;
        const char *enabled;
        const char *fromTo; // D0 Y0 HH0 D1 Y1 HH1 joined by "|"
        bool reported;
    };
    // The first line picks the mode, 1 Last, 2 Last day, 3 Period, and a leading blank is
    // accepted. CR, LF or CRLF end lines, and lines past the seventh are ignored. A bad mode line
    // restores no field. A short file keeps the fields it has but is still reported.
    const Case cases[] = {
        {"2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "010", "0/000000", "1|2005|3|2|2005|4", false},
        {"1\n1\n2005\n3\n2\n2005\n4\nextra\n", "100", "1/000000", "1|2005|3|2|2005|4", false},
        {"3\r1\r2005\r3\r2\r2005\r04\r", "001", "0/111111", "1|2005|3|2|2005|04", false},
        // A first line that names none of the three modes is a damaged file: the window
        // opens as it does without one, so a run can still start.
        {"0\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {"4\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {"7\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {"-1\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {"\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {" 2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "010", "0/000000", "1|2005|3|2|2005|4", false},
        {"3\r\n1\r\n2005\r\n3\r\n", "001", "0/111111", "1|2005|3|||", true},
        {"x\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n", "100", "1/000000", "|||||", true},
        {"", "100", "1/000000", "|||||", true},
        // The years are stored as text, so one beyond the old list's end comes back as it was.
        {"3\r\n351\r\n2026\r\n5\r\n1\r\n2027\r\n6\r\n", "001", "0/111111", "351|2026|5|1|2027|6", false},
        // Fields are taken as they stand; only a run checks them.
        {"3\r\nabc\r\n\r\n 5\r\n1\r\n1\r\n1\r\n", "001", "0/111111", "abc|| 5|1|1|1", false},
    };
    for (const Case &c : cases) {
        // Each round overwrites the file and builds a new form, which replaces the one before.
        WriteFile("frmwrk.cnf", c.file);
        TMainFrm &f = Open();
        QStringList fields;
        for (qv::ComboBox *box : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
            fields.append(box->Text());
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Radios(f), c.radios);
        EXPECT_EQ(Enabled(f), c.enabled);
        EXPECT_EQ(fields.join('|'), c.fromTo);
        EXPECT_EQ(f.Status->Lines().Strings(), c.reported ? QStringList({kCannotLoad}) : QStringList());
    }
}

TEST_F(Settings, ClosingWithAFieldThatIsNoNumberKeepsTheOldFileAndStillCloses)
{
    WriteFile("frmwrk.cnf", "2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
    TMainFrm &f = Open();
    // "20x5" is not a number, so nothing is saved: the old file stays byte for byte and only the
    // write error is added.
    f.Y1->SetText("20x5");
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Status->Lines().Strings().last(), kCannotWrite);
    EXPECT_EQ(ReadFile("frmwrk.cnf"), "2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
}

TEST_F(Settings, ClosingAtFirstStartWritesNothing)
{
    // At first start the six From and To boxes are still empty; closing adds the write error after
    // the load error and creates no file.
    TMainFrm &f = Open();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Status->Lines().Strings(), QStringList({kCannotLoad, kCannotWrite}));
    EXPECT_FALSE(QFile::exists(workDir.filePath("frmwrk.cnf")));
}

TEST_F(Settings, AFileThatCannotBeReplacedIsReportedAndTheWindowStillCloses)
{
    // A folder in the file's place can be neither read as settings nor replaced.
    ASSERT_TRUE(QDir(workDir.path()).mkdir("frmwrk.cnf"));
    // A folder named frmwrk.cnf cannot be read as settings, so opening already reports the load
    // error.
    TMainFrm &f = Open();
    f.LastDay->SetChecked(true);
    for (qv::ComboBox *c : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
        c->SetText("1");
    // Saving fails even with all fields valid; the folder stays in place and no regular file is
    // left in the working folder.
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Status->Lines().Strings(), QStringList({kCannotLoad, kCannotWrite}));
    EXPECT_TRUE(QFileInfo(workDir.filePath("frmwrk.cnf")).isDir());
    EXPECT_EQ(QDir(workDir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(Settings, ModeOfNoCheckedButtonIsSavedAsPeriod)
{
    WriteFile("frmwrk.cnf", "1\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
    TMainFrm &f = Open();
    for (qv::RadioButton *radio : {f.Last, f.LastDay, f.Period})
        radio->SetChecked(false);
    ASSERT_EQ(Radios(f), "000");
    f.close();
    EXPECT_EQ(ReadFile("frmwrk.cnf"), "3\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
}

} // namespace
