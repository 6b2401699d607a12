// QV_MT_Refresh as a program: its arguments, the passes over downloaded.lst, the console
// lines in their order, and the charts it leaves in img.
#include "modules/refresh/Graphics1.h"
#include "modules/refresh/RefreshProgram.h"
#include "standins/broadcast/BroadcastModel.h"
#include "standins/broadcast/SbasEncoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace qv::refresh;
namespace sbas = qv::sbas;

namespace {

using Lines = std::vector<std::string>;

// A message of the given type with default content, at a second of 1 May 2024 10:00.
std::string Line(int second, int type) {
    // Builds one message line of the given type from default sbas fields. Types without a case
    // here become a NullMessage. Type 0 gets a first correction of 8, type 1 a mask of PRNs 1, 2
    // and 3 under IODP 0, and type 25 a first half with PRN mask number 1.
    sbas::MessageFields fields;
    switch (type) {
    case 0: {
        sbas::TestMessage m;
        m.content.corrections[0] = 8;
        fields = m;
        break;
    }
    case 1:
        fields = sbas::PrnMask{{1, 2, 3}, 0};
        break;
    case 2:
    case 3:
    case 4:
    case 5: {
        sbas::FastCorrections m;
        m.type = type;
        fields = m;
        break;
    }
    case 6:
        fields = sbas::IntegrityInformation{};
        break;
    case 7:
        fields = sbas::DegradationFactors{};
        break;
    case 9:
        fields = sbas::GeoNavigation{};
        break;
    case 10:
        fields = sbas::DegradationParameters{};
        break;
    case 12:
        fields = sbas::NetworkTime{};
        break;
    case 17:
        fields = sbas::GeoAlmanacs{};
        break;
    case 18:
        fields = sbas::IgpMask{};
        break;
    case 24:
        fields = sbas::MixedCorrections{};
        break;
    case 25: {
        sbas::LongTermCorrections m;
        m.first.a.prnMaskNumber = 1;
        fields = m;
        break;
    }
    case 26:
        fields = sbas::IonosphericDelays{};
        break;
    case 27:
        fields = sbas::ServiceMessage{};
        break;
    case 28:
        fields = sbas::ClockEphemerisCovariance{};
        break;
    default:
        fields = sbas::NullMessage{};
        break;
    }
    // The second is split into minutes and seconds of 10:00. For example, second 64 gives
    // 10:01:04.
    sbas::MessageTime t{2024, 5, 1, 10, second / 60, second % 60};
    return sbas::MessageLine(120, t, fields);
}

// Two messages of each type, 60 s apart.
std::string Broadcast(const std::vector<int> &types) {
    std::string text;
    // Round 0 uses seconds 0 to n-1 and round 1 uses seconds 60 to 59+n. For the five types {1, 2,
    // 3, 7, 25}, the last line is at 10:01:04, the time named in the step-back line of the
    // line-ending test.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < types.size(); ++i)
            text += Line(round * 60 + int(i), types[i]) + "\r\n";
    return text;
}

class RefreshProgram : public ::testing::Test {
  protected:
    // Each test has its own temporary folder with an img folder, because the module writes its
    // charts into img and does not create it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("img"));
    }

    void Write(const QString &name, const std::string &text) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are written as given, with no text-mode translation, so each test controls
        // every CR and LF in the file.
        f.write(text.data(), qint64(text.size()));
    }
    void List(const std::vector<std::string> &entries) {
        std::string text;
        for (const std::string &e : entries)
            text += e + "\r\n";
        // Each entry of the list is followed by CR LF.
        Write("downloaded.lst", text);
    }

    // Runs the module in the folder; returns its console lines, checking CR LF ends.
    Lines Run(std::vector<std::string> args = {}) {
        const QString old = QDir::currentPath();
        // RunRefresh finds downloaded.lst and img relative to the working folder, so the folder is
        // switched for the run and switched back before the output is read.
        QDir::setCurrent(dir_.path());
        std::vector<char *> argv{const_cast<char *>("QV_MT_Refresh")};
        for (std::string &a : args)
            argv.push_back(a.data());
        // argv ends with a null pointer, but argc leaves it out.
        argv.push_back(nullptr);
        std::FILE *out = std::tmpfile();
        // Even runs that abort, or that only print the about text, are expected to return 0.
        EXPECT_EQ(RunRefresh(int(argv.size()) - 1, argv.data(), out), 0);
        QDir::setCurrent(old);
        std::string text;
        std::rewind(out);
        for (int c; (c = std::fgetc(out)) != EOF;)
            text += char(c);
        std::fclose(out);
        return SplitCrLf(text);
    }

    static Lines SplitCrLf(const std::string &text) {
        Lines lines;
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t end = text.find("\r\n", pos);
            // Text after the last CR LF fails the test and is then dropped. An empty output gives
            // no lines.
            EXPECT_NE(end, std::string::npos) << "line without CR LF: " << text.substr(pos);
            if (end == std::string::npos)
                break;
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return lines;
    }

    // The passes over a list of a.ems alone, in the folder, the console lines dropped.
    void ReadListedFile(MessageRecords &records, qv::modules::TimeStepBacks &stepBacks) {
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        std::FILE *out = std::tmpfile();
        qv::modules::Console console(out);
        int damaged = 0;
        // Only the reading passes run here, over a list naming a.ems alone. The console goes to a
        // temporary file that is thrown away, and the count of damaged lines is not checked.
        EXPECT_TRUE(ReadMessageFiles("a.ems\r\n", records, console, damaged, stepBacks));
        std::fclose(out);
        QDir::setCurrent(old);
    }

    // The names come sorted, so the expected lists read 00, 01, … and then FC, SC, UD.
    QStringList Charts() const { return QDir(dir_.filePath("img")).entryList(QDir::Files, QDir::Name); }
    QImage Chart(const QString &suffix) const {
        return QImage(dir_.filePath("img/QV_MT_Refresh_" + suffix + ".bmp"));
    }

    QTemporaryDir dir_;
};

const Lines Start = {" ", "QV_MT_Refresh: Reading input file(s)..."};
const Lines GroupsAndEnd = {"UDREI OK", "Fast Corrections OK", "Long Term Corrections OK",
                            "QV_MT_Refresh: Processing finished", " "};
// The same, when charts were drawn without any interval.
Lines GroupsAndEndWithout(const std::string &charts) {
    // Same as GroupsAndEnd, with one line naming the charts that hold no interval, placed just
    // before "Processing finished".
    return {"UDREI OK", "Fast Corrections OK", "Long Term Corrections OK",
            "QV_MT_Refresh: No update interval in the charts of " + charts, "QV_MT_Refresh: Processing finished", " "};
}
const std::string NoGroup = "UDREIs, Fast Corrections, Long Term Corrections";

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Pixels of the blue limit line (the red interval line and the black text are not blue).
int BluePixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only if it is strongly blue with weak red and green.
            n += c.blue() > 150 && c.red() < 110 && c.green() < 110;
        }
    return n;
}

} // namespace

// No argument gives a gap limit of 600, and one decimal integer gives that integer. Two or more
// arguments give the about text with the limit left at 600, whatever they hold.
TEST(RefreshArguments, NoneOneOrMore) {
    struct Case {
        std::vector<std::string> args;
        bool about;
        int gapLimit;
    };
    const std::vector<Case> cases = {
        {{}, false, 600},
        {{"300"}, false, 300},
        {{"0"}, false, 0},
        {{"0300"}, false, 300},
        {{"+300"}, false, 300},  // a sign belongs to a decimal integer
        {{"-300"}, false, -300}, // a negative limit leaves out every long-term interval
        {{"2147483647"}, false, 2147483647},
        {{"-2147483648"}, false, -2147483647 - 1},
        {{"abc", "300"}, true, 600},
        {{"1", "2", "3"}, true, 600},
    };
    for (const Case &c : cases) {
        std::vector<char *> argv{const_cast<char *>("QV_MT_Refresh")};
        std::vector<std::string> args = c.args;
        for (std::string &a : args)
            argv.push_back(a.data());
        // Here argc includes the program name, and the vector has no terminating null.
        const RefreshArguments parsed = ParseArguments(int(argv.size()), argv.data());
        EXPECT_EQ(parsed.about, c.about) << c.args.size();
        EXPECT_EQ(parsed.gapLimit, c.gapLimit) << c.args.size();
    }
    // Hexadecimal, blanks, misplaced or doubled signs and values beyond 32 bits are no
    // decimal integers, whatever other integer conversions accept.
    for (std::string bad : {"abc", "", "12s", "6.5", "$12C", "0x12C", "x12C", "12C", " 300", "300 ", "\t300",
                            "3 00", "+", "-", "--300", "+-300", "- 300", "300-", "2147483648", "-2147483649"}) {
        char *argv[] = {const_cast<char *>("QV_MT_Refresh"), bad.data()};
        // A single argument that is not a plain decimal integer within 32 bits throws
        // qv::ConvertError.
        EXPECT_THROW(ParseArguments(2, argv), qv::ConvertError) << bad;
    }
}

TEST_F(RefreshProgram, ArgumentsThatStopBeforeAnyFile) {
    // No downloaded.lst exists: none of these runs may look for it.
    EXPECT_EQ(Run({"abc"}), (Lines{"ERROR: Processing aborted"}));
    EXPECT_EQ(Run({"$12C"}), (Lines{"ERROR: Processing aborted"}));
    EXPECT_EQ(Run({"a", "b"}),
              (Lines{"", "Quorvel", "*********", "",
                     "Module for the computation of Halcyra messages update interval", " ", "April 2004"}));
    EXPECT_EQ(Run(), (Lines{"ERROR: File not found, processing aborted"}));
}

TEST_F(RefreshProgram, SmallRunPrintsItsLinesAndWritesTheChartsOfItsTypes) {
    Write("a.ems", Broadcast({1, 2, 3, 7, 25}));
    List({"a.ems"});
    // Types 2, 3 and 25 get no "MT" line of their own; only 1 and 7 do. Types 2 and 3 still feed
    // the group charts.
    EXPECT_EQ(Run(),
              Join({Start,
                    {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 1 OK", "MT 7 OK"},
                    GroupsAndEnd}));
    // Each analysed type gets a chart, and FC, SC and UD are always written.
    EXPECT_EQ(Charts(), (QStringList{"QV_MT_Refresh_01.bmp", "QV_MT_Refresh_07.bmp", "QV_MT_Refresh_FC.bmp",
                                     "QV_MT_Refresh_SC.bmp", "QV_MT_Refresh_UD.bmp"}));
    const QImage chart = Chart("01");
    EXPECT_EQ(chart.size(), QSize(875, 647));
}

TEST_F(RefreshProgram, EveryAnalysedTypeHasItsChartAndGroupChartsAlwaysExist) {
    Write("a.ems", Broadcast({0, 9, 10, 12, 26, 27, 28, 63}));
    List({"a.ems"});
    const Lines lines = Run();
    // Type 63 gets neither a line nor a chart. Only the long-term group is named as having no
    // interval, because type 0 gives the UDREI and fast-correction groups their intervals here.
    EXPECT_EQ(lines, Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 0 OK",
                            "MT 9 OK", "MT 10 OK", "MT 12 OK", "MT 26 OK", "MT 27 OK", "MT 28 OK"},
                           GroupsAndEndWithout("Long Term Corrections")}));
    EXPECT_EQ(Charts(), (QStringList{"QV_MT_Refresh_00.bmp", "QV_MT_Refresh_09.bmp", "QV_MT_Refresh_10.bmp",
                                     "QV_MT_Refresh_12.bmp", "QV_MT_Refresh_26.bmp", "QV_MT_Refresh_27.bmp",
                                     "QV_MT_Refresh_28.bmp", "QV_MT_Refresh_FC.bmp", "QV_MT_Refresh_SC.bmp",
                                     "QV_MT_Refresh_UD.bmp"}));
}

TEST_F(RefreshProgram, Type17LineWaitsForType18) {
    struct Case {
        const char *name;
        std::vector<int> types;
        Lines typeLines;
        QString chart;
    };
    // With 18 present, "MT 17 OK" sits in its place. Without 18 it is printed after the last type.
    // Type 18 alone gets a chart but no line.
    const std::vector<Case> cases = {
        {"17 and 18 together", {17, 18, 26}, {"MT 17 OK", "MT 18 OK", "MT 26 OK"}, "17"},
        {"17 without 18: after the last type", {9, 17, 26}, {"MT 9 OK", "MT 26 OK", "MT 17 OK"}, "17"},
        {"18 without 17: a chart but no line", {9, 18}, {"MT 9 OK"}, "18"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write("a.ems", Broadcast(c.types));
        List({"a.ems"});
        EXPECT_EQ(Run(), Join({Start,
                               {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages..."},
                               c.typeLines,
                               GroupsAndEndWithout(NoGroup)}));
        EXPECT_TRUE(Charts().contains("QV_MT_Refresh_" + c.chart + ".bmp"));
    }
}

// A message file and list written with LF, with CR alone, with CR CR LF (a CR LF file
// copied once more in text mode) or with these mixed give the run and the charts of CR LF.
TEST_F(RefreshProgram, EveryLineEndingGivesTheSameRun) {
    const std::string a = Broadcast({1, 2, 3, 7, 25}), b = Broadcast({9, 12});
    Write("a.ems", a);
    Write("b.ems", b);
    List({"a.ems", "b.ems"});
    const Lines expected = Run();
    // The first line of b.ems (10:00:00) comes before the last line of a.ems (10:01:04). This is
    // reported once, after all files are read and before processing starts.
    ASSERT_EQ(expected, Join({Start,
                              {"QV_MT_Refresh: Reading file 1 / 2", "QV_MT_Refresh: Reading file 2 / 2",
                               "QV_MT_Refresh: Message time steps back 1 time(s), first in b.ems line 1: "
                               "2024-05-01 10:00:00 after 2024-05-01 10:01:04",
                               "Processing messages...", "MT 1 OK", "MT 7 OK", "MT 9 OK", "MT 12 OK"},
                              GroupsAndEnd}));
    const QImage chart = Chart("07");
    ASSERT_FALSE(chart.isNull());

    // In turn: all LF, all CR, then CR, LF and CR LF taking turns line by line, then all CR CR LF.
    for (const Lines &ends : {Lines{"\n"}, Lines{"\r"}, Lines{"\r", "\n", "\r\n"}, Lines{"\r\r\n"}}) {
        std::string name;
        for (const std::string &e : ends)
            for (const char c : e)
                name += c == '\r' ? "CR " : "LF ";
        SCOPED_TRACE(name);
        auto reEnd = [&](const std::string &text) {
            std::string t;
            std::size_t n = 0;
            // Each line ended by CR LF is rewritten with the next ending in the cycle. Text after
            // the last CR LF would be lost, but every input here ends in CR LF.
            for (std::size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
                t += text.substr(pos, end - pos) + ends[n++ % ends.size()];
            return t;
        };
        Write("a.ems", reEnd(a));
        Write("b.ems", reEnd(b));
        Write("downloaded.lst", reEnd("a.ems\r\nb.ems\r\n"));
        // The old charts are deleted, so the chart compared below is the one this run wrote, and
        // it must match the CR LF run pixel for pixel.
        for (const QString &c : Charts())
            QFile::remove(dir_.filePath("img/" + c));
        EXPECT_EQ(Run(), expected);
        EXPECT_EQ(Chart("07"), chart);
    }
}

TEST_F(RefreshProgram, ErrorLineInTheListStopsReadingAndCharting) {
    Write("a.ems", Broadcast({1, 2}));
    Write("b.ems", Broadcast({1, 2}));
    List({"a.ems", "ERROR: no data for hour 2", "b.ems"});
    // Reading stops at the error line, and the error line is not counted among the files ("1 /
    // 2"). The error is printed twice and no chart is written.
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 2", "ERROR: No input data available",
                            "ERROR: No input data available"}}));
    EXPECT_TRUE(Charts().isEmpty());

    List({"ERROR: nothing downloaded", "a.ems"});
    EXPECT_EQ(Run(), Join({Start, {"ERROR: No input data available", "ERROR: No input data available"}}));

    // The file after the error line is not read, but it must exist.
    List({"a.ems", "ERROR: no data for hour 2", "missing.ems"});
    // Every listed file is checked before any is read: "missing.ems" aborts the run before
    // "Reading file 1 / 2", even though it comes after the error line.
    EXPECT_EQ(Run(), Join({Start, {"ERROR: File not found, processing aborted"}}));
    EXPECT_TRUE(Charts().isEmpty());
}

TEST_F(RefreshProgram, BadFilesAbortBeforeAnyChart) {
    const std::string good = Broadcast({1, 2});
    std::string badHour = good;
    // Replaces the two characters at offset 13 of the first line with "1x".
    badHour.replace(13, 2, "1x");
    struct Case {
        const char *name;
        std::string second;
        Lines tail;
    };
    const Lines reading2 = {"QV_MT_Refresh: Reading file 1 / 2", "QV_MT_Refresh: Reading file 2 / 2"};
    // Each bad second file aborts after both files are read, so the good first file yields no
    // chart either.
    const std::vector<Case> cases = {
        {"empty file", "", Join({reading2, {"ERROR: Processing aborted"}})},
        {"file ending with an empty line", good + "\r\n", Join({reading2, {"ERROR: Processing aborted"}})},
        {"hour not a number", badHour, Join({reading2, {"ERROR: Processing aborted"}})},
        {"type field of megabytes", good + "120 04 01 01 00 00 00 " + std::string(20 << 20, '7') + " 00\r\n",
         Join({reading2, {"ERROR: Processing aborted"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Write("a.ems", good);
        Write("b.ems", c.second);
        List({"a.ems", "b.ems"});
        EXPECT_EQ(Run(), Join({Start, c.tail}));
        EXPECT_TRUE(Charts().isEmpty());
    }
}

TEST_F(RefreshProgram, MissingImgFolderAbortsAtTheFirstChart) {
    ASSERT_TRUE(QDir(dir_.filePath("img")).removeRecursively());
    Write("a.ems", Broadcast({1, 7, 2}));
    List({"a.ems"});
    // "MT 1 OK" is printed before writing chart 01 fails, and the run stops there, before type 7.
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 1 OK",
                            "Cannot write file \"img/QV_MT_Refresh_01.bmp\". No such file or directory",
                            "ERROR: Processing aborted"}}));
    EXPECT_FALSE(QDir(dir_.filePath("img")).exists()) << "the module does not create img";

    // As seen also by a user (root) whom folder permissions do not stop.
    Write("img", "a file where the folder should be");
    // With a plain file named img, the write fails with "Not a directory" instead.
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 1 OK",
                            "Cannot write file \"img/QV_MT_Refresh_01.bmp\". Not a directory",
                            "ERROR: Processing aborted"}}));
}

TEST_F(RefreshProgram, DamagedMessagesAreCountedAndLeftOut) {
    std::string text = Broadcast({1, 18, 9});
    const std::string damaged = Line(200, 18);
    // The type 18 line at second 200 loses its last 20 characters. It is counted and reported
    // after reading, and left out of the records.
    text += damaged.substr(0, damaged.size() - 20) + "\r\n"; // text cut short
    Write("a.ems", text);
    List({"a.ems"});
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 1",
                            "QV_MT_Refresh: Skipped 1 message line(s) whose hexadecimal text is damaged",
                            "Processing messages...", "MT 1 OK", "MT 9 OK"},
                           GroupsAndEndWithout(NoGroup)}));
}

TEST_F(RefreshProgram, FastCorrectionChartDrawsTheType7LimitsOnly) {
    Write("a.ems", Broadcast({1, 2, 3}));
    List({"a.ems"});
    Run();
    // Without type 7 the FC chart has no blue line, while the UD chart always draws its 6 s limit.
    EXPECT_EQ(BluePixels(Chart("FC")), 0) << "no type 7, no limit line";
    EXPECT_GT(BluePixels(Chart("UD")), 0) << "the UDREI chart has its 6 s line";

    Write("a.ems", Broadcast({1, 2, 3, 7}));
    Run();
    EXPECT_GT(BluePixels(Chart("FC")), 0);
}

// A period with types 18 and 26 only: the group charts hold no interval; they span the
// period's day rather than a whole year, and one line names them.
TEST_F(RefreshProgram, ChartsWithoutAnIntervalSpanThePeriodsDayAndAreNamed) {
    Write("a.ems", Broadcast({18, 26}));
    List({"a.ems"});
    // Types 18 and 26 feed no group, so all three group charts are named as having no interval,
    // yet they are still written.
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 26 OK", "UDREI OK",
                            "Fast Corrections OK", "Long Term Corrections OK",
                            "QV_MT_Refresh: No update interval in the charts of UDREIs, Fast Corrections, Long "
                            "Term Corrections",
                            "QV_MT_Refresh: Processing finished", " "}}));
    EXPECT_EQ(Charts(), (QStringList{"QV_MT_Refresh_18.bmp", "QV_MT_Refresh_26.bmp", "QV_MT_Refresh_FC.bmp",
                                     "QV_MT_Refresh_SC.bmp", "QV_MT_Refresh_UD.bmp"}));

    MessageRecords records;
    for (int second : {0, 60})
        records.RecordMessage(Line(second, 18));
    const IntervalSeries none = records.AnalyseIntervals(UdreiGroup);
    qv::chart::Layout layout;
    IntervalChart(records, none, "Update intervals of UDREIs", IntervalLimit(UdreiGroup)).Render(&layout);
    // 1 May 2024 is day 122 of a leap year (31 + 29 + 31 + 30 + 1). A chart without intervals
    // spans that day, from 122 to 123.
    EXPECT_EQ(layout.bottomMin, 122); // 1 May 2024
    EXPECT_EQ(layout.bottomMax, 123);
    EXPECT_GT(BluePixels(Chart("UD")), 0) << "the 6 s line across the day";
}

// A type 18 message stamped before the one it follows: the run says so, and the update
// intervals of the type do not span the step back.
TEST_F(RefreshProgram, TimeThatStepsBackIsNamedAndNotMeasuredAcross) {
    Write("a.ems", Line(300, 18) + "\r\n" + Line(0, 18) + "\r\n" + Line(600, 18) + "\r\n");
    List({"a.ems"});
    const Lines lines = Run();
    ASSERT_GE(lines.size(), 4u);
    // The two Start lines and "Reading file 1 / 1" put the step-back report at index 3.
    EXPECT_EQ(lines[3], "QV_MT_Refresh: Message time steps back 1 time(s), first in a.ems line 2: 2024-05-01 "
                        "10:00:00 after 2024-05-01 10:05:00");
    EXPECT_EQ(lines[4], "Processing messages...");

    MessageRecords records;
    qv::modules::TimeStepBacks stepBacks;
    ReadListedFile(records, stepBacks);
    EXPECT_EQ(stepBacks.Count(), 1);
    // Only the 10:00 to 10:10 interval counts.
    EXPECT_EQ(records.AnalyseIntervals(18).intervals, (std::vector<std::int64_t>{600}))
        << "from 10:00 to 10:10 only, not the 300 s back from 10:05 to 10:00";
}

// A listed file may hold more messages than an hour's file.
TEST_F(RefreshProgram, FileLongerThanAnHourIsReadWhole) {
    std::string text;
    const int count = 3600 + 2080;
    for (int i = 0; i < count; ++i) {
        // 5680 messages one second apart, running from 00:00:00 to 01:34:39.
        sbas::MessageTime t{2024, 5, 1, i / 3600, i / 60 % 60, i % 60};
        text += sbas::MessageLine(120, t,
                                  i % 600 == 0 ? sbas::MessageFields(sbas::PrnMask{{1}, 0})
                                               : sbas::MessageFields(sbas::NullMessage{}));
        text += "\r\n";
    }
    Write("a.ems", text);
    List({"a.ems"});
    MessageRecords records;
    qv::modules::TimeStepBacks stepBacks;
    ReadListedFile(records, stepBacks);
    EXPECT_EQ(records.RecordCount(), count);
    // Masks come at every 600th message (i = 0 to 5400): ten masks, which give nine intervals, and
    // 5680 / 600 is also 9.
    EXPECT_EQ(records.AnalyseIntervals(1).Count(), count / 600);
}

// The program itself, as the main program starts it: lines through a pipe, exit code 0.
TEST_F(RefreshProgram, ProgramRunsInItsWorkingFolder) {
    Write("a.ems", Broadcast({0, 1, 2, 24, 25}));
    List({"a.ems"});
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    // QV_MT_REFRESH is the path of the built program, and the run is given up to 60 s to finish.
    p.start(QV_MT_REFRESH, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    // Output through a pipe must also end every line with CR LF.
    EXPECT_EQ(SplitCrLf(p.readAllStandardOutput().toStdString()),
              Join({Start,
                    {"QV_MT_Refresh: Reading file 1 / 1", "Processing messages...", "MT 0 OK", "MT 1 OK"},
                    GroupsAndEnd}));
    // Only types 0 and 1 of the five get charts, plus FC, SC and UD.
    EXPECT_EQ(Charts().size(), 5);
}

// Two hours of the sample broadcast of the GEO in test mode, which sends every analysed
// type, type 0 included.
TEST_F(RefreshProgram, SampleBroadcastGivesEveryChart) {
    const qv::broadcast::GeoBroadcast geo(qv::broadcast::kTestModeGeo, 1);
    // Hours 10 and 11 of day 122 follow each other, so no step-back line is expected.
    Write("h10.ems", geo.HourText(qv::broadcast::HourStart(2024, 122, 10)));
    Write("h11.ems", geo.HourText(qv::broadcast::HourStart(2024, 122, 11)));
    List({"h10.ems", "h11.ems"});
    EXPECT_EQ(Run(), Join({Start,
                           {"QV_MT_Refresh: Reading file 1 / 2", "QV_MT_Refresh: Reading file 2 / 2",
                            "Processing messages...", "MT 0 OK", "MT 1 OK", "MT 7 OK", "MT 9 OK", "MT 10 OK",
                            "MT 12 OK", "MT 17 OK", "MT 18 OK", "MT 26 OK", "MT 27 OK", "MT 28 OK"},
                           GroupsAndEnd}));
    QStringList expected;
    for (const char *suffix :
         {"00", "01", "07", "09", "10", "12", "17", "18", "26", "27", "28", "FC", "SC", "UD"})
        expected << QString("QV_MT_Refresh_%1.bmp").arg(suffix);
    // Eleven type charts and the three group charts.
    EXPECT_EQ(Charts(), expected);
}
