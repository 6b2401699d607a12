// QV_UDRE: what its charts hold, which satellites get them, and whole runs of the
// program in a working folder of its own.
#include "modules/udre/UdreModule.h"
#include "standins/broadcast/SbasEncoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace sbas = qv::sbas;
using qv::chart::Series;
using qv::modules::PrnMask;
using qv::udre::UdreRun;

namespace {

// Every line is stamped on the same day, day of year 123 as the chart test reckons, at the given
// hour; second is split into minutes and seconds, so 75 gives 06:01:15.
sbas::MessageTime At(int second, int hour = 6)
{
    return {2024, 5, 2, hour, second / 60, second % 60};
}

// Slots not listed keep UDREI 14 and a default correction; the pairs fill slots from the first, so
// {{-28, 11}, {8, 3}} gives slot 1 correction -28 with UDREI 11 and slot 2 correction 8 with UDREI
// 3.
std::string Type2(int second, std::initializer_list<std::pair<int, int>> correctionAndUdrei, int type = 2)
{
    sbas::FastCorrections f;
    f.type = type;
    f.udreis.fill(14);
    int i = 0;
    for (auto [c, u] : correctionAndUdrei) {
        f.corrections[std::size_t(i)] = c;
        f.udreis[std::size_t(i++)] = u;
    }
    return sbas::MessageLine(120, At(second), f);
}

// Unlisted slots get UDREI 15; listed values fill slots from the first.
std::string Type6(int second, std::initializer_list<int> udreis)
{
    sbas::IntegrityInformation info;
    info.udreis.fill(15);
    int i = 0;
    for (int u : udreis)
        info.udreis[std::size_t(i++)] = u;
    return sbas::MessageLine(120, At(second), info);
}

// A mask line is always stamped at second 0, ahead of the data lines built at later seconds.
std::string MaskLine(std::vector<int> prns, int iodp = 0)
{
    return sbas::MessageLine(120, At(0), sbas::PrnMask{std::move(prns), iodp});
}

// Drives the decoding steps without files: a mask marked as found with IODP 0 is built directly,
// the tables are created, each line is decoded in order, then the histogram is built, so the
// charts can be read from the returned run.
UdreRun Decode(const std::vector<int> &prns, const std::vector<std::string> &lines)
{
    PrnMask mask;
    mask.prns = prns;
    mask.found = true;
    mask.iodp = 0;
    UdreRun run;
    run.CreateTables(mask, 0);
    for (const auto &l : lines)
        run.DecodeFastCorrections(l);
    run.BuildUdreiHistogram();
    return run;
}

// Copies the y values so EXPECT_EQ can compare whole vectors.
std::vector<double> Ys(const Series &s) { return s.y; }

} // namespace

TEST(UdreCharts, UdreValuesOfEveryUdrei)
{
    // Indices 0 to 13 give distances in metres; 14 and 15 give 0 and -1, values the charts draw
    // rather than distances.
    const double expected[16] = {0.75, 1.0, 1.25, 1.75, 2.25, 3.0, 3.75, 4.5, 5.25, 6.0, 7.5, 15.0, 50.0, 150.0, 0, -1};
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(qv::udre::UdreMetres(i), expected[i]) << i;
}

TEST(UdreCharts, PrcChartLimitsFollowTheLowestCorrectionAndTheHighestValue)
{
    // Slot 1: corrections -3.5 m and 2 m, UDREIs 11 (15 m), 15 and 14 (drawn at -1 and 0,
    // without lowering the minimum).
    const UdreRun run = Decode({5, 9}, {Type2(1, {{-28, 11}, {8, 3}}), Type2(2, {{16, 15}, {8, 3}}), Type2(3, {{16, 14}})});
    // Slot 1 of the mask is PRN 5.
    const auto chart = run.PrcUdreChart("Fast corrections for PRN 5", 1);
    ASSERT_EQ(chart.AllSeries().size(), 2u);
    const Series &prc = chart.AllSeries()[0], &udre = chart.AllSeries()[1];
    EXPECT_EQ(prc.title, "PRC");
    EXPECT_EQ(udre.title, "UDRE");
    EXPECT_EQ(prc.color, QColor(Qt::red));
    EXPECT_EQ(udre.color, QColor(Qt::blue));
    EXPECT_EQ(Ys(prc), (std::vector<double>{-3.5, 2.0, 2.0}));
    // UDREIs 11, 15 and 14 map through UdreMetres to 15, -1 and 0.
    EXPECT_EQ(Ys(udre), (std::vector<double>{15.0, -1.0, 0.0}));
    // The first line is at second 1 of hour 6, so x is day 123 plus (6 h + 1 s) as a fraction of
    // 24 h; consecutive seconds differ by 1/86400.
    EXPECT_NEAR(prc.x[0], 123 + (6 + 1 / 3600.0) / 24, 1e-12); // day of year plus the time of day
    EXPECT_NEAR(prc.x[1] - prc.x[0], 1.0 / 86400, 1e-12);
    // The lower limit is the lowest correction, -3.5, not the -1 of UDREI 15; the upper limit is
    // the highest value, 15, plus one metre.
    EXPECT_EQ(chart.LeftAxisLimits(), std::make_pair(-3.5, 16.0));
    EXPECT_TRUE(chart.LegendVisible());
    EXPECT_EQ(chart.BottomAxisTitle(), "Day Of Year [-]");
    EXPECT_EQ(chart.LeftAxisTitle(), "PRC [m] and UDRE [m]");

    // Slot 2: only positive corrections; the minimum stays 0.
    EXPECT_EQ(run.PrcUdreChart("t", 2).LeftAxisLimits(), std::make_pair(0.0, 2.75));
}

TEST(UdreCharts, SatelliteWithType6UdreisOnlyHasOnlyTheUdreLine)
{
    // Slot 1 (PRN 3) gets UDREIs 2 and 5; slot 2 (PRN 4) gets 14 and 15.
    const UdreRun run = Decode({3, 4}, {Type6(1, {2, 14}), Type6(2, {5, 15})});
    const auto chart = run.PrcUdreChart("t", 1);
    const Series &prc = chart.AllSeries()[0], &udre = chart.AllSeries()[1];
    // With no fast corrections the PRC series stays empty and untitled, though it still holds the
    // first place.
    EXPECT_EQ(prc.Count(), 0u);
    EXPECT_TRUE(prc.title.isEmpty());
    EXPECT_EQ(Ys(udre), (std::vector<double>{1.25, 3.0}));
    // Upper limit: highest UDRE 3.0 plus one is 4.0; with no negative value the lower limit is 0.
    EXPECT_EQ(chart.LeftAxisLimits(), std::make_pair(0.0, 4.0));
    // IsMonitored takes a PRN, not a slot.
    EXPECT_TRUE(run.IsMonitored(3));
    EXPECT_FALSE(run.IsMonitored(4)); // UDREIs 14 and 15 only
    EXPECT_FALSE(run.IsMonitored(77)); // not in the mask
}

TEST(UdreCharts, HistogramCountsEveryUdreiOfTheSlot)
{
    // Slot 1 sees UDREIs 3, 3, 0 (the type 6 line lists 0 first) and 15; slot 2 sees 14, 15, 3 and
    // 14, which gives the counts checked below as HistogramCount(UDREI, slot).
    const UdreRun run = Decode({1, 2}, {Type2(1, {{0, 3}, {0, 14}}), Type2(2, {{0, 3}, {0, 15}}), Type6(3, {0, 3}),
                                        Type2(4, {{0, 15}})});
    EXPECT_EQ(run.HistogramCount(3, 1), 2);
    EXPECT_EQ(run.HistogramCount(0, 1), 1);
    EXPECT_EQ(run.HistogramCount(15, 1), 1);
    EXPECT_EQ(run.HistogramCount(14, 2), 2); // the last row gave slot 2 the unused field's 14
    EXPECT_EQ(run.HistogramCount(15, 2), 1);
    EXPECT_EQ(run.HistogramCount(3, 2), 1);
    const auto chart = run.UdreiHistogramChart("Distribution of UDREIs for PRN 1", 1);
    ASSERT_EQ(chart.AllSeries().size(), 1u);
    const Series &bars = chart.AllSeries()[0];
    // One bar per UDREI from 0 to 15, each bar's height the slot's count, so y[3] is slot 1's two
    // samples of UDREI 3.
    EXPECT_EQ(bars.kind, qv::chart::SeriesKind::VerticalBars);
    ASSERT_EQ(bars.Count(), 16u);
    EXPECT_EQ(bars.x.front(), 0);
    EXPECT_EQ(bars.x.back(), 15);
    EXPECT_EQ(bars.y[3], 2);
    EXPECT_EQ(bars.y[7], 0);
    // The histogram sets no fixed left axis limits, unlike the PRC and UDRE chart.
    EXPECT_FALSE(chart.LeftAxisLimits());
    EXPECT_FALSE(chart.LegendVisible());
    EXPECT_EQ(chart.BottomAxisTitle(), "UDREI [-]");
    EXPECT_EQ(chart.LeftAxisTitle(), "Number of samples [-]");
}

// Runs of the program itself, in a temporary working folder.
class UdreProgram : public ::testing::Test {
protected:
    // Ends each line with CR LF; opening WriteOnly truncates an existing file, so a test can
    // rewrite the same name between runs. A failed ASSERT here returns only from this helper.
    void Write(const QString &name, const std::vector<std::string> &lines)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const auto &l : lines)
            f.write((l + "\r\n").c_str());
    }

    // Starts QV_UDRE from the folder named by QV_WORKDIR with this test's folder as working
    // directory and errors merged into output, waiting at most 60 s; every run, even one printing
    // ERROR, must exit normally with code 0. The raw bytes go to raw_, and the text is split on CR
    // LF with the empty piece after a final line ending dropped.
    QStringList Run(const QStringList &args = {})
    {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("QV_WORKDIR") + "/QV_UDRE", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        raw_ = p.readAll();
        QStringList lines = QString::fromLatin1(raw_).split("\r\n");
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // Sorted file names in img; an img folder that does not exist gives an empty list.
    QStringList Images() const { return QDir(dir_.filePath("img")).entryList(QDir::Files, QDir::Name); }

    // Each test gets a new folder, removed with the fixture.
    QTemporaryDir dir_;
    QByteArray raw_;
};

TEST_F(UdreProgram, SmallRunWritesBothChartsOfMonitoredSatellites)
{
    // PRN 7 is monitored and PRN 22 has UDREIs 14 and 15 only; PRN 138 is monitored
    // through the type 6 message of the second file.
    Write("h06.ems", {MaskLine({7, 22, 138}), Type2(1, {{-28, 3}, {5, 14}, {0, 15}}), Type2(2, {{-20, 4}, {5, 15}})});
    Write("h07.ems", {Type6(3, {3, 15, 9})});
    Write("downloaded.lst", {"h06.ems", "h07.ems"});
    // The output opens with a single space line, then lists every PRC plot and then every UDRE
    // plot, each group in mask order; PRN 22 gets neither.
    EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 2",
                                  "QV_UDRE: Reading file 2 / 2", "QV_UDRE: Processing data...",
                                  "QV_UDRE: PRC plot for PRN 7 OK", "QV_UDRE: PRC plot for PRN 138 OK",
                                  "QV_UDRE: UDRE plot for PRN 7 OK", "QV_UDRE: UDRE plot for PRN 138 OK",
                                  "QV_UDRE: Processing finished"}));
    // Splitting hides whether the last line ends with CR LF; the raw bytes show that it does.
    EXPECT_TRUE(raw_.endsWith("QV_UDRE: Processing finished\r\n"));
    // Two images per monitored satellite, the PRN padded to three digits.
    EXPECT_EQ(Images(), (QStringList{"QV_UDRE_PRN007_1.bmp", "QV_UDRE_PRN007_2.bmp", "QV_UDRE_PRN138_1.bmp",
                                     "QV_UDRE_PRN138_2.bmp"}));
    const QImage image(dir_.filePath("img/QV_UDRE_PRN007_1.bmp"));
    // Over 50 pure red and over 50 pure blue pixels, the colours of the PRC and UDRE series, show
    // that both lines were drawn.
    ASSERT_EQ(image.size(), QSize(875, 647));
    int red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            red += image.pixel(x, y) == qRgb(255, 0, 0);
            blue += image.pixel(x, y) == qRgb(0, 0, 255);
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
}

TEST_F(UdreProgram, RunWithoutMaskDrawsNothing)
{
    // The period has fast corrections but no mask line.
    Write("h06.ems", {Type2(1, {{-28, 3}})});
    Write("downloaded.lst", {"h06.ems"});
    EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 1",
                                  "QV_UDRE: Processing data...",
                                  "QV_UDRE: no graph drawn: the period holds no PRN mask (message type 1)",
                                  "QV_UDRE: Processing finished"}));
    EXPECT_TRUE(Images().isEmpty());
}

// A period without a chart to draw says in one line what it lacked.
TEST_F(UdreProgram, NothingToPlotSaysWhy)
{
    const std::string igps = sbas::MessageLine(120, At(1), sbas::IgpMask{});
    const std::string delays = sbas::MessageLine(120, At(2), sbas::IonosphericDelays{});
    const struct {
        const char *name;
        std::vector<std::string> lines;
        QString said;
    } cases[] = {
        {"types 18 and 26 only", {igps, delays},
         "QV_UDRE: no graph drawn: the period holds no PRN mask (message type 1) and no fast corrections or UDREIs "
         "(message types 2 to 6 and 24)"},
        {"a mask and no fast corrections", {MaskLine({7, 22}), igps, delays},
         "QV_UDRE: no graph drawn: the period holds no fast corrections or UDREIs (message types 2 to 6 and 24)"},
        {"no satellite monitored", {MaskLine({7, 22}), Type2(1, {{5, 14}, {0, 15}})},
         "QV_UDRE: no graph drawn: no satellite of the PRN mask is monitored (no UDREI below 14)"},
    };
    // Each case rewrites the same two files in the same folder and runs the program again; no case
    // may leave an image behind.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Write("h06.ems", c.lines);
        Write("downloaded.lst", {"h06.ems"});
        EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 1",
                                      "QV_UDRE: Processing data...", c.said, "QV_UDRE: Processing finished"}));
        EXPECT_TRUE(Images().isEmpty());
    }
}

TEST_F(UdreProgram, BadTimeStampInTheSecondFileAbortsBeforeAnyChart)
{
    // Writes "x1" over the two characters at offset 13, which the test takes for the time stamp;
    // the first file is read in full, yet the run aborts before "Processing data..." and draws
    // nothing.
    std::string bad = Type2(2, {{1, 1}});
    bad.replace(13, 2, "x1");
    Write("a.ems", {MaskLine({1}), Type2(1, {{1, 1}})});
    Write("b.ems", {bad});
    Write("downloaded.lst", {"a.ems", "b.ems"});
    EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 2",
                                  "QV_UDRE: Reading file 2 / 2", "ERROR: Processing aborted"}));
    EXPECT_TRUE(Images().isEmpty());
}

TEST_F(UdreProgram, DamagedLinesAreSkippedAndReportedWithoutFailingTheRun)
{
    // From offset 30 on, the line is lowercased, which the program counts as damaged hexadecimal
    // text, as it does the line cut to 60 characters; both are skipped and counted in one report,
    // while the good line still yields both charts.
    std::string lower = Type2(2, {{1, 0}});
    for (std::size_t i = 30; i < lower.size(); ++i)
        lower[i] = char(std::tolower(lower[i]));
    const std::string shortLine = Type2(3, {{1, 0}}).substr(0, 60);
    Write("a.ems", {MaskLine({1}), Type2(1, {{1, 5}}), lower, shortLine});
    Write("downloaded.lst", {"a.ems"});
    const QStringList lines = Run();
    EXPECT_EQ(lines, (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 1",
                                  "QV_UDRE: Skipped 2 message line(s) whose hexadecimal text is damaged",
                                  "QV_UDRE: Processing data...", "QV_UDRE: PRC plot for PRN 1 OK",
                                  "QV_UDRE: UDRE plot for PRN 1 OK", "QV_UDRE: Processing finished"}));
    EXPECT_FALSE(lines.join("\n").contains("ERROR:"));
}

// Any argument makes the program do nothing: no output at all, not even the missing-file error,
// and no img folder.
TEST_F(UdreProgram, ArgumentMeansNothingAtAll)
{
    Write("downloaded.lst", {"missing.ems"});
    EXPECT_TRUE(Run({"x"}).isEmpty());
    EXPECT_TRUE(raw_.isEmpty());
    EXPECT_FALSE(QDir(dir_.filePath("img")).exists());
}

TEST_F(UdreProgram, MissingListOrFile)
{
    // Without downloaded.lst the error is the only line, with no leading space line; with a list
    // naming a missing file, the start-up lines come first.
    EXPECT_EQ(Run(), QStringList{"ERROR: File not found, processing aborted"});
    Write("downloaded.lst", {"missing.ems"});
    EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "ERROR: File not found, processing aborted"}));
}

TEST_F(UdreProgram, ChartThatCannotBeSavedAbortsTheRun)
{
    Write("a.ems", {MaskLine({1, 2}), Type2(1, {{1, 1}, {1, 1}})});
    Write("downloaded.lst", {"a.ems"});
    // A file named img stands where the folder must be, so saving the first chart fails; the
    // system's message is printed and the run aborts with no further chart attempted.
    Write("img", {"a file where the folder should be"});
    EXPECT_EQ(Run(), (QStringList{" ", "QV_UDRE: Reading input file(s)...", "QV_UDRE: Reading file 1 / 1",
                                  "QV_UDRE: Processing data...",
                                  "Cannot write file \"img/QV_UDRE_PRN001_1.bmp\". Not a directory",
                                  "ERROR: Processing aborted"}));
}
