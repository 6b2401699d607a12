// The module configuration files: their exact lines as the outside modules read them, how
// the next run's dialog is pre-filled from them, and where and how they are written.
#include "launchers/ConfigFiles.h"
#include "platform/core/StringList.h"
#include "platform/gui/Controls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::runs;

namespace {

// Gives gtest failure messages a QString as its text in double quotes; toStdString converts it to
// UTF-8 first.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

// The same host that the first test writes into the settings file, so kIonoFile matches both a
// file written to disk and the lines built from this host.
const QString kHost = QStringLiteral("almanacs.test");

class ConfigFiles : public ::testing::Test {
  protected:
    // Every test runs with a fresh temporary folder as the current folder, so relative names such
    // as the .cfg files and the settings file are read and written there; an ASSERT here stops the
    // test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
    }
    // Restores the folder that was current at construction, so the temporary folder is no longer
    // current when work_ is destroyed after TearDown.
    void TearDown() override { QDir::setCurrent(previous_); }

    // Truncates or creates the file and writes the bytes as given, with no line-ending conversion.
    // A failed ASSERT here only returns from this helper, not from the calling test.
    static void WriteText(const QString &name, const QByteArray &text) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing or unreadable file gives an empty array, so the comparison fails on content
    // instead of stopping the test.
    static QByteArray ReadBytes(const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes lines the way the config files are laid out: CRLF between lines and after the last
    // one, encoded as Latin-1.
    static void WriteLines(const QString &name, const QStringList &lines) {
        WriteText(name, (lines.join("\r\n") + "\r\n").toLatin1());
    }

    // Declared before previous_, and both are initialised at construction, so previous_ holds the
    // folder that was current before SetUp changes it.
    QTemporaryDir work_;
    QString previous_ = QDir::currentPath();
};

// The five text fields used as the baseline in most tests. pa and npa keep their default values,
// and the tests treat that as neither approach radio being checked.
ModuleOptions Position() {
    ModuleOptions o;
    o.latitude = "41.3879";
    o.longitude = "2.1699";
    o.altitude = "12.5";
    o.maskAngle = "5";
    o.timeStep = "30";
    return o;
}

// The ionospheric file, line for line, with the almanac host of the installation.
const char *const kIonoFile =
    "[processing]\r\n"
    "# max. number of threads to be spawned\r\n"
    "threads = 1\r\n"
    "\r\n"
    "# number of second between samples\r\n"
    "time_step = 30\r\n"
    "\r\n"
    "# receiver approach mode. NPA or PA\r\n"
    "mode = PA\r\n"
    "\r\n"
    "# local directory to store graphs\r\n"
    "local_dir = img/\r\n"
    "\r\n"
    "# ip or name of FTP server\r\n"
    "ftp_url =\r\n"
    "\r\n"
    "# FTP server directory\r\n"
    "ftp_dir = QV_IONO/\r\n"
    "\r\n"
    "# user on FTP server\r\n"
    "ftp_user =\r\n"
    "\r\n"
    "# plain password of user\r\n"
    "ftp_pass =\r\n"
    "\r\n"
    "# available options : local , ftp or local, ftp\r\n"
    "output = local\r\n"
    "\r\n"
    "# amount of debug information printed 0 - silent, 10 - all\r\n"
    "debug_level = 2\r\n"
    "\r\n"
    "# number of iterations to trigger the computation-may-take-very-long dialog 0 always, "
    "-1 never\r\n"
    "warn_threshold = 86400\r\n"
    "\r\n"
    "[plot]\r\n"
    "# graph resolution in dots per inch\r\n"
    "dpi = 80\r\n"
    "\r\n"
    "# horizontal and vertical ratio of graph\r\n"
    "figsize_x = 12\r\n"
    "figsize_y = 9\r\n"
    "\r\n"
    "[user]\r\n"
    "latitude = 41.3879\r\n"
    "longitude = 2.1699\r\n"
    "height = 12.5\r\n"
    "elevationmask = 5\r\n"
    "\r\n"
    "[almanac]\r\n"
    "# a set of URLs to look for the YUMA almanac - multiple can be specified, delimited by "
    "space.\r\n"
    "url =  http://almanacs.test/ftp/GPS/almanacs/YUMA/ "
    "http://almanacs.test/ftp/GPS/almanacs/YUMA-Old/\r\n"
    "localarchive = yuma/\r\n";

TEST_F(ConfigFiles, IonosphericFileIsWrittenLineForLineIntoTheGivenFolder) {
    // Gives the almanac host setting, so the url line matches the one in kIonoFile.
    WriteText("Quorvel.ini", "[General]\nAlmanacHost=almanacs.test\n");
    ASSERT_TRUE(QDir().mkdir("work"));
    // The hidden list box starts with a stray item; the last check expects the write to leave it
    // empty.
    qv::ListBox hidden(nullptr);
    hidden.Items().Add("left over");
    // The target folder is passed explicitly and differs from the current one, so the check below
    // tells the two apart.
    WriteModuleConfig(ModuleConfig::IONO, Position(), hidden, work_.path() + "/work");

    EXPECT_EQ(ReadBytes("work/QV_IONO.cfg"), QByteArray(kIonoFile));
    EXPECT_FALSE(QFile::exists("QV_IONO.cfg")) << "written into the given folder, not the current one";
    EXPECT_EQ(hidden.Items().Count(), 0);
}

// Every file against the ionospheric one: its line count and the lines that differ.
TEST_F(ConfigFiles, EachModuleFileDiffersFromTheCommonLayoutOnlyWhereItsModuleNeedsIt) {
    const QStringList iono = ConfigFileLines(ModuleConfig::IONO, Position(), kHost);
    // kIonoFile has 52 CRLF-terminated lines. Joining with CRLF and adding a final CRLF rebuilds
    // it exactly.
    ASSERT_EQ(iono.size(), 52);
    ASSERT_EQ(iono.join("\r\n") + "\r\n", QString(kIonoFile).replace("almanacs.test", kHost));

    const QString wideWarn =
        "# number of iterations to trigger the computation-may-take-very-long dialog  0 always, "
        "-1 never";
    const QString url1 = "url = http://almanacs.test/ftp/GPS/almanacs/YUMA/ "
                         "http://almanacs.test/ftp/GPS/almanacs/YUMA-Old/";
    ModuleOptions pa = Position();
    pa.pa = true;
    ModuleOptions npa = Position();
    npa.npa = true;
    const ModuleOptions none = Position();

    // Each case is described as edits to the ionospheric lines instead of as a full copy of its
    // file.
    struct Case {
        const char *name;
        ModuleConfig config;
        ModuleOptions options;
        std::vector<std::pair<int, QString>> changed;  // 1-based line of the ionospheric file
        std::vector<std::pair<int, QString>> inserted; // 1-based line of the new file
        std::vector<int> removed;                      // 1-based line of the ionospheric file
    };
    const Case cases[] = {
        {"tropospheric", ModuleConfig::TROPO, none, {{18, "ftp_dir = QV_TROPO/"}}, {}, {}},
        {"total", ModuleConfig::TCOR, none, {{18, "ftp_dir = QV_TCOR/"}}, {}, {}},
        {"residual",
         ModuleConfig::VARS,
         none,
         {{18, "ftp_dir = QV_VARS/"}, {32, wideWarn}, {33, "warn_threshold = 14400"}},
         {},
         {}},
        // The approach radios give the mode line; its text does not depend on the four
        // correction-error dialogs, which have no radios.
        {"protection levels, PA",
         ModuleConfig::XPL,
         pa,
         {{18, "ftp_dir = QV_XPL/"}, {32, wideWarn}, {33, "warn_threshold = 14400"}, {51, url1}},
         {},
         {}},
        {"protection levels, NPA",
         ModuleConfig::XPL,
         npa,
         {{9, "mode = NPA"},
          {18, "ftp_dir = QV_XPL/"},
          {32, wideWarn},
          {33, "warn_threshold = 14400"},
          {51, url1}},
         {},
         {}},
        {"protection levels, no approach",
         ModuleConfig::XPL,
         none,
         {{18, "ftp_dir = QV_XPL/"}, {32, wideWarn}, {33, "warn_threshold = 14400"}, {51, url1}},
         {},
         {9}},
        {"XPL/XPE, NPA",
         ModuleConfig::SI,
         npa,
         {{9, "mode = NPA"}, {18, "ftp_dir = QV_SI/"}, {51, url1}},
         {{8, "#progress print step in percent"}, {9, "progress_step = 1.0"}, {10, ""}},
         {}},
        {"XPL/XPE, no approach",
         ModuleConfig::SI,
         none,
         {{18, "ftp_dir = QV_SI/"}, {51, url1}},
         {{8, "#progress print step in percent"}, {9, "progress_step = 1.0"}, {10, ""}},
         {9}},
    };
    // Edits are applied in a fixed order. Changes come first, on ionospheric numbering. Removals
    // go from the highest line down, so earlier indexes stay valid. Insertions come last, in
    // ascending order of the new file's numbering.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected = iono;
        for (const auto &[line, text] : c.changed)
            expected[line - 1] = text;
        for (auto it = c.removed.rbegin(); it != c.removed.rend(); ++it)
            expected.removeAt(*it - 1);
        for (const auto &[line, text] : c.inserted)
            expected.insert(line - 1, text);
        EXPECT_EQ(ConfigFileLines(c.config, c.options, kHost), expected);
    }
    // These sizes check the counts that follow from the cases. The protection-level file with no
    // approach has 52 − 1 = 51 lines. The XPL/XPE file with PA keeps its mode line and has 52 + 3
    // = 55; without an approach it has 54.
    EXPECT_EQ(ConfigFileLines(ModuleConfig::XPL, none, kHost).size(), 51);
    EXPECT_EQ(ConfigFileLines(ModuleConfig::SI, pa, kHost).size(), 55);
    EXPECT_EQ(ConfigFileLines(ModuleConfig::SI, none, kHost).size(), 54);
}

TEST_F(ConfigFiles, MapFileHasItsOwnGridAndTakesOnlyTheTimeStep) {
    ModuleOptions o = Position();
    // npa is set only to show that the map ignores it.
    o.npa = true; // the map has no radios: its mode is always PA
    const QStringList lines = ConfigFileLines(ModuleConfig::XPLMAP, o, kHost);
    const QStringList common = ConfigFileLines(ModuleConfig::IONO, o, kHost);
    ASSERT_EQ(lines.size(), 63);
    EXPECT_EQ(lines.mid(0, 10), common.mid(0, 10));
    EXPECT_EQ(lines[5], "time_step = 30");
    EXPECT_EQ(lines[8], "mode = PA");
    EXPECT_EQ(lines.mid(10, 3), QStringList({"#progress print step in per cent", "progress_step = 1.0", ""}));
    EXPECT_EQ(lines.mid(13, 7), common.mid(10, 7));
    EXPECT_EQ(lines[20], "ftp_dir = QV_XPL_MAP/");
    EXPECT_EQ(lines.mid(21, 13), common.mid(18, 13));
    // The height, mask, grid and plot values in the tail are fixed. Position() gives height 12.5
    // and mask 5, yet the tail holds 343 and 5.0, so only the time step comes from the options.
    const QStringList tail = {
        "# number of iterations to trigger the computation-may-take-very-long dialog  0 always, -1 never",
        "warn_threshold = 140",
        "",
        "[plot]",
        "# graph resolution in dots per inch",
        "dpi = 120",
        "",
        "# graph output format: png, the only format that is converted",
        "format = png",
        "",
        "# horizontal and vertical ratio of graph",
        "figsize_x = 16",
        "figsize_y = 12",
        "",
        "[user]",
        "south_corner = 25",
        "north_corner = 70",
        "lat_step = 10",
        "west_corner = -20",
        "east_corner =  30",
        "lon_step = 10",
        "",
        "height = 343",
        "elevationmask = 5.0",
        "",
        "[almanac]",
        "# a set of URLs to look for the YUMA almanac - multiple can be specified, delimited by space.",
        "url = http://almanacs.test/ftp/GPS/almanacs/YUMA/ http://almanacs.test/ftp/GPS/almanacs/YUMA-Old/",
        "localarchive = yuma/",
    };
    EXPECT_EQ(lines.mid(34), tail);
}

TEST_F(ConfigFiles, WhatIsWrittenIsReadBackAsTypedUpToTwentyFiveCharacters) {
    // The fields keep their blanks, emptiness and non-numeric text through a write and a read.
    // Only the longitude is cut, to its first 25 characters.
    const QString thirty = "123456789012345678901234567890";
    ModuleOptions typed;
    typed.latitude = " 41.5 ";
    typed.longitude = thirty;
    typed.altitude = "";
    typed.maskAngle = "ten degrees";
    typed.timeStep = "  ";
    ModuleOptions expected = typed;
    expected.longitude = thirty.left(25);

    const struct {
        ModuleConfig config;
        bool pa, npa;
    } cases[] = {
        {ModuleConfig::IONO, false, false}, {ModuleConfig::TROPO, false, false},
        {ModuleConfig::VARS, false, false}, {ModuleConfig::TCOR, false, false},
        {ModuleConfig::XPL, true, false},   {ModuleConfig::XPL, false, true},
        {ModuleConfig::SI, true, false},    {ModuleConfig::SI, false, true},
    };
    for (const auto &c : cases) {
        // Labels each case by file name, plus " PA" or " NPA" when a radio is set.
        SCOPED_TRACE(ConfigFileName(c.config).toStdString() + (c.pa ? " PA" : c.npa ? " NPA" : ""));
        typed.pa = c.pa;
        typed.npa = c.npa;
        // Each file is written under its own name in the current folder and then read back from
        // there.
        WriteLines(ConfigFileName(c.config), ConfigFileLines(c.config, typed, kHost));
        ModuleOptions read;
        ReadModuleConfig(c.config, ConfigFileName(c.config), read);
        EXPECT_EQ(read.latitude, expected.latitude);
        EXPECT_EQ(read.longitude, expected.longitude);
        EXPECT_EQ(read.altitude, expected.altitude);
        EXPECT_EQ(read.maskAngle, expected.maskAngle);
        EXPECT_EQ(read.timeStep, expected.timeStep);
        EXPECT_EQ(read.pa, c.pa);
        EXPECT_EQ(read.npa, c.npa);
    }

    // The map's dialog gets the time step alone.
    typed.timeStep = "60";
    // The map file is read with the same reader, but only its time step reaches the dialog.
    WriteLines("QV_XPL_MAP.cfg", ConfigFileLines(ModuleConfig::XPLMAP, typed, kHost));
    ModuleOptions map;
    ReadModuleConfig(ModuleConfig::XPLMAP, "QV_XPL_MAP.cfg", map);
    EXPECT_EQ(map.timeStep, "60");
    // A fresh ModuleOptions is read into, so these fields stay empty even though the file holds a
    // height.
    EXPECT_EQ(map.latitude, "");
    EXPECT_EQ(map.altitude, "") << "the map's fixed height is no dialog field";
}

// The five text fields in the dialog's order: latitude, longitude, altitude, mask, time step.
QStringList TextFields(const ModuleOptions &o) {
    // The order matches the keys list in HandWrittenValueLinesGiveTheTextAfterTheEqualsSign, where
    // height is the altitude and elevationmask is the mask angle.
    return {o.latitude, o.longitude, o.altitude, o.maskAngle, o.timeStep};
}

// A protection-level file written while neither approach radio was checked has no mode
// line; each field must still get its own key's value, not the line below it.
TEST_F(ConfigFiles, FileWithoutModeLineGivesEveryFieldItsOwnValueAndNoApproach) {
    for (ModuleConfig config : {ModuleConfig::XPL, ModuleConfig::SI}) {
        SCOPED_TRACE(ConfigFileName(config).toStdString());
        // Position() sets neither radio, so the written file has no mode line. Every later line
        // sits one place higher than in a file with a mode line.
        WriteLines("f.cfg", ConfigFileLines(config, Position(), kHost));
        ModuleOptions read;
        // Because the file has no mode line, the preset pa must survive the read, and npa must
        // stay at its default.
        read.pa = true; // a radio the file cannot set stays as it was
        ReadModuleConfig(config, "f.cfg", read);
        EXPECT_EQ(TextFields(read), TextFields(Position()));
        EXPECT_TRUE(read.pa);
        EXPECT_FALSE(read.npa);
    }
}

// A user may write the mode line in any spacing: the layout comes from the file, so every
// field still gets its own key's value, and the approach is the value after the "=".
TEST_F(ConfigFiles, HandWrittenModeLineKeepsEveryFieldOnItsOwnLine) {
    // Only "PA" or "NPA" after the "=", with blanks trimmed and case kept, selects a radio. An
    // empty value, lowercase text, a line with no "=", or no line at all leaves both radios clear.
    const struct {
        const char *mode; // the mode line as written; null: no mode line
        bool pa, npa;
    } cases[] = {
        {"mode = PA", true, false}, {"mode = NPA", false, true},   {"mode=PA", true, false},
        {"mode  = NPA", false, true}, {" mode =NPA ", false, true}, {"mode=", false, false},
        {"mode = pa", false, false},  {"approach", false, false},   {nullptr, false, false},
    };
    for (ModuleConfig config : {ModuleConfig::XPL, ModuleConfig::SI}) {
        ModuleOptions written = Position();
        written.pa = true;
        const QStringList standard = ConfigFileLines(config, written, kHost);
        // Finds the mode line's index in the generated file. Removing it shifts every later line
        // up by one, so the reader must locate fields by key and not by position.
        const int modeLine = int(standard.indexOf("mode = PA"));
        for (const auto &c : cases) {
            SCOPED_TRACE(ConfigFileName(config).toStdString() + " " + (c.mode ? c.mode : "no mode line"));
            QStringList file = standard;
            if (c.mode)
                file[modeLine] = c.mode;
            else
                file.removeAt(modeLine);
            WriteLines("f.cfg", file);
            ModuleOptions read;
            ReadModuleConfig(config, "f.cfg", read);
            EXPECT_EQ(TextFields(read), TextFields(Position()));
            EXPECT_EQ(read.pa, c.pa);
            EXPECT_EQ(read.npa, c.npa);
        }
    }
}

// A value line written by hand in another spacing gives the text after its first "=",
// blanks at both ends trimmed, whatever column the value starts in.
TEST_F(ConfigFiles, HandWrittenValueLinesGiveTheTextAfterTheEqualsSign) {
    // Key names as they appear in the files, in TextFields order.
    const QStringList keys = {"latitude", "longitude", "height", "elevationmask", "time_step"};
    const struct {
        const char *form; // %1 the key, %2 the value
        const char *value;
        const char *read;
    } cases[] = {
        {"%1=%2", "40.5", "40.5"},
        {"%1=%2", "60", "60"},
        {"%1 =%2", "-3.25", "-3.25"},
        {"%1= %2 ", "650", "650"},
        {"  %1  =  %2", "10", "10"},
        {"%1\t=\t%2\t", "2.5", "2.5"},
        {"%1=%2", "a=b", "a=b"},
        {"%1=%2", "123456789012345678901234567890", "1234567890123456789012345"},
        {"%1=", "", ""},
        {"%1", "", ""},
        // The writer's own form keeps the value as written, blanks included.
        {"%1 = %2", " 40.5 ", " 40.5 "},
    };
    // Builds one hand-written line. For example, form "%1 =%2" with key "latitude" and value
    // "-3.25" gives "latitude =-3.25".
    auto line = [](const char *form, const QString &key, const QString &value) {
        return QString(form).replace("%1", key).replace("%2", value);
    };
    for (ModuleConfig config : {ModuleConfig::XPL, ModuleConfig::SI, ModuleConfig::IONO}) {
        ModuleOptions written = Position();
        written.pa = true;
        const QStringList standard = ConfigFileLines(config, written, kHost);
        const QStringList writtenValues = TextFields(written);
        for (const auto &c : cases) {
            SCOPED_TRACE(ConfigFileName(config).toStdString() + " " +
                         line(c.form, "key", c.value).toStdString());
            QStringList file = standard;
            for (int k = 0; k < keys.size(); ++k) {
                // Locates the writer's own line for each key, such as "latitude = 41.3879". The
                // ASSERT stops the case if the generated layout lacks it.
                const int at = int(file.indexOf(keys[k] + " = " + writtenValues[k]));
                ASSERT_GE(at, 0);
                file[at] = line(c.form, keys[k], c.value);
            }
            WriteLines("f.cfg", file);
            ModuleOptions read;
            ReadModuleConfig(config, "f.cfg", read);
            // All five keys got the same hand-written value, so every field must read back as the
            // same expected text.
            EXPECT_EQ(TextFields(read), QStringList(5, c.read));
            // The unchanged "mode = PA" line sets pa for both protection-level files. Reading the
            // ionospheric file sets no radio, even though its file also has a mode line.
            EXPECT_EQ(read.pa, config != ModuleConfig::IONO);
        }
    }
}

TEST_F(ConfigFiles, ReadingStopsSilentlyAtTheFirstFieldTheFileCannotGive) {
    ModuleOptions pa = Position();
    pa.pa = true;
    const QStringList full = ConfigFileLines(ModuleConfig::XPL, pa, kHost);
    ModuleOptions before;
    before.latitude = "design";
    before.longitude = "design";
    before.altitude = "design";
    before.maskAngle = "design";
    before.timeStep = "design";

    struct Case {
        const char *name;
        // A case with an empty list and exists false gets no file. An empty list with exists true
        // writes a zero-byte file.
        QStringList file; // empty list and missing: no file at all
        bool exists;
        ModuleOptions expected;
    };
    ModuleOptions to46 = before;
    to46.latitude = "41.3879";
    to46.longitude = "2.1699";
    to46.altitude = "12.5";
    ModuleOptions shortMode = Position();
    shortMode.pa = true;
    const Case cases[] = {
        {"no file", {}, false, before},
        {"empty file", {}, true, before},
        // The time step lies above the position but is read after it: it stays too.
        {"ends after line 46", full.mid(0, 46), true, to46},
        {"whole file", full, true, shortMode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so the "no file" case really finds none.
        QFile::remove("QV_XPL.cfg");
        if (c.exists)
            WriteText("QV_XPL.cfg",
                      c.file.isEmpty() ? QByteArray() : (c.file.join("\r\n") + "\r\n").toLatin1());
        ModuleOptions read = before;
        ReadModuleConfig(ModuleConfig::XPL, "QV_XPL.cfg", read);
        EXPECT_EQ(read.latitude, c.expected.latitude);
        EXPECT_EQ(read.longitude, c.expected.longitude);
        EXPECT_EQ(read.altitude, c.expected.altitude);
        EXPECT_EQ(read.maskAngle, c.expected.maskAngle);
        EXPECT_EQ(read.timeStep, c.expected.timeStep);
        EXPECT_EQ(read.pa, c.expected.pa);
        EXPECT_FALSE(read.npa);
    }

    // Lines shorter than their key give empty fields; a mode that is neither gives no radio.
    QStringList odd = full;
    // Index 43 is the latitude line; cut to "lat", it is shorter than its key. Index 8 is the mode
    // line.
    odd[43] = "lat";
    odd[8] = "mode = GBAS";
    WriteLines("QV_XPL.cfg", odd);
    ModuleOptions read = before;
    // A preset radio is cleared by a mode value that is neither PA nor NPA.
    read.npa = true;
    ReadModuleConfig(ModuleConfig::XPL, "QV_XPL.cfg", read);
    EXPECT_EQ(read.latitude, "");
    // The short latitude line does not stop reading, so fields read after it still get their
    // values.
    EXPECT_EQ(read.timeStep, "30");
    EXPECT_FALSE(read.pa);
    EXPECT_FALSE(read.npa);
}

// The "gone" folder does not exist, so the write fails with std::runtime_error.
TEST_F(ConfigFiles, FileThatCannotBeWrittenThrowsAndKeepsTheEarlierOne) {
    qv::ListBox hidden(nullptr);
    EXPECT_THROW(WriteModuleConfig(ModuleConfig::TCOR, Position(), hidden, work_.path() + "/gone"),
                 std::runtime_error);
    // The hidden list is emptied even when the write throws.
    EXPECT_EQ(hidden.Items().Count(), 0) << "the hidden list is empty again";

    // A folder in place of the file: the write fails and the folder's content stays.
    ASSERT_TRUE(QDir().mkpath("QV_VARS.cfg/inside"));
    EXPECT_THROW(WriteModuleConfig(ModuleConfig::VARS, Position(), hidden, work_.path()), std::runtime_error);
    EXPECT_TRUE(QDir("QV_VARS.cfg/inside").exists());
    EXPECT_EQ(hidden.Items().Count(), 0);
}

// AlmanacHost reads the settings file in the current folder. Blanks around the value are trimmed.
// A missing file, an empty value, or a value with a blank, colon, "@" or "/" in it gives the
// default host.
TEST_F(ConfigFiles, AlmanacHostSettingIsUsedOnlyWhenItIsAPlainHostName) {
    const struct {
        const char *setting; // nullptr: no settings file
        const char *host;
    } cases[] = {
        {nullptr, "almanac.example.com"},
        {"AlmanacHost=yuma.archive.test", "yuma.archive.test"},
        {"AlmanacHost= 192.0.2.44 ", "192.0.2.44"},
        {"AlmanacHost=", "almanac.example.com"},
        // Anything that would add a URL, a port, a user or a path falls back to the default.
        {"AlmanacHost=a.test b.test", "almanac.example.com"},
        {"AlmanacHost=a.test:8080", "almanac.example.com"},
        {"AlmanacHost=user@a.test", "almanac.example.com"},
        {"AlmanacHost=a.test/other", "almanac.example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "no settings file");
        // Each case starts without a settings file; only cases with a setting write one.
        QFile::remove("Quorvel.ini");
        if (c.setting)
            WriteText("Quorvel.ini", QByteArray("[General]\n") + c.setting + "\n");
        EXPECT_EQ(AlmanacHost(), c.host);
    }
}

TEST(ReceiverFileLine, FollowsWhetherTheFileIsRequiredAndTheFilterItWasChosenUnder) {
    const struct {
        bool required;
        const char *text;
        int filterIndex;
        std::optional<QString> line;
    } cases[] = {
        {false, "", 1, QString("")},
        {false, "/data/PLRX0450.06_", 2, QString("/data/PLRX0450.06_")}, // optional: no prefix
        {true, "/data/PLRX0450.06_", 1, QString("sbf:///data/PLRX0450.06_")},
        {true, "/data/rx.gps", 2, QString("oem:///data/rx.gps")},
        {true, " ", 1, QString("sbf:// ")}, // blanks alone are not empty
        {true, "", 1, std::nullopt},
        {true, "", 2, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.required ? " required" : " optional"));
        EXPECT_EQ(ReceiverFileLine(c.required, c.text, c.filterIndex), c.line);
    }
}

} // namespace
