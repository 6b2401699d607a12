// QV_MONITOR runs in a working folder: console lines and charts.
#include "modules/monitor/MonitorModule.h"
#include "tests/monitor/ModuleRunFixture.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace qv;
using qv::testing::Line;
using qv::testing::MaskLine;
using Lines = std::vector<std::string>;

class MonitorRun : public qv::testing::ModuleRunTest {
protected:
    monitor::MonitorModule module_;
};

TEST_F(MonitorRun, EveryMaskPrnGetsItsChartEvenWithoutUdreis)
{
    sbas::FastCorrections fc; // type 2: slots 1 to 13 of the mask
    fc.udreis.fill(15);
    WriteLines("a.ems", {MaskLine({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 120}), Line(0, 0, 1, fc)});
    WriteLines("downloaded.lst", {"a.ems"});
    Lines expected{" ", "QV_MONITOR: Reading input file(s)...", "QV_MONITOR: Reading file 1 / 1",
                   "QV_MONITOR: Processing data..."};
    QStringList images{"QV_MONITOR_ALLPRN.bmp"};
    for (int prn : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 120}) {
        expected.push_back("QV_MONITOR: Plot for PRN " + std::to_string(prn) + " OK");
        images.push_back(QString::asprintf("QV_MONITOR_PRN%03d.bmp", prn));
    }
    expected.insert(expected.end(), {"QV_MONITOR: Plot for All PRN OK", "QV_MONITOR: Processing finished"});
    EXPECT_EQ(Run(module_.Program()), expected);
    images.sort();
    EXPECT_EQ(Images(), images);

    // PRN 1 has its do-not-use line; PRN 120 (slot 14) an empty chart.
    EXPECT_EQ(QImage("img/QV_MONITOR_PRN001.bmp").size(), QSize(875, 647));
    EXPECT_TRUE(HasPixel("img/QV_MONITOR_PRN001.bmp", qRgb(255, 0, 0)));
    EXPECT_TRUE(Exists("img/QV_MONITOR_PRN120.bmp"));
}

TEST_F(MonitorRun, WithoutMaskNoChartIsDrawn)
{
    WriteLines("a.ems", {Line(0, 0, 1, sbas::FastCorrections{})});
    WriteLines("downloaded.lst", {"a.ems"});
    EXPECT_EQ(Run(module_.Program()),
              NoGraphRun("QV_MONITOR", "QV_MONITOR: no graph drawn: the period holds no PRN mask (message type 1)"));
    EXPECT_TRUE(Images().isEmpty());
}

// A period whose messages give the mask's satellites no UDREI would give only empty
// charts: none is drawn, and one line says what the period lacked.
TEST_F(MonitorRun, NothingToPlotDrawsNoChartAndSaysWhy)
{
    const Lines none = IgpMaskAndDelaysOnly();
    sbas::FastCorrections block1;
    block1.type = 3; // slots 14 to 26, beyond a mask of two
    ExpectNoGraph(module_.Program(),
                  {{"types 18 and 26 only", none,
                    "QV_MONITOR: no graph drawn: the period holds no PRN mask (message type 1) and no UDREIs "
                    "(message types 2 to 6 and 24)"},
                   {"a mask and no fast corrections", {MaskLine({4, 9}), none[0], none[1]},
                    "QV_MONITOR: no graph drawn: the period holds no UDREIs (message types 2 to 6 and 24)"},
                   {"UDREIs for none of the mask's satellites", {MaskLine({4, 9}), Line(0, 0, 1, block1)},
                    "QV_MONITOR: no graph drawn: the messages give no UDREI for the satellites of the PRN mask"}});
}

// A message stamped before the one it follows (an hour that a recording holds twice) is
// named in one line; the run goes on and charts as before.
TEST_F(MonitorRun, TimeThatStepsBackIsNamed)
{
    WriteLines("a.ems", {MaskLine({4, 9}), Line(15, 40, 0, sbas::FastCorrections{}),
                         Line(15, 0, 0, sbas::FastCorrections{}), Line(15, 0, 1, sbas::FastCorrections{})});
    WriteLines("downloaded.lst", {"a.ems"});
    const Lines lines = Run(module_.Program());
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[3], "QV_MONITOR: Message time steps back 1 time(s), first in a.ems line 3: 2024-06-01 15:00:00 "
                        "after 2024-06-01 15:40:00");
    EXPECT_EQ(lines[4], "QV_MONITOR: Processing data...");
    EXPECT_EQ(Images(), (QStringList{"QV_MONITOR_ALLPRN.bmp", "QV_MONITOR_PRN004.bmp", "QV_MONITOR_PRN009.bmp"}));
}

// A file in place of the img folder: no chart can be written, whoever runs the module.
TEST_F(MonitorRun, ChartThatCannotBeWrittenNamesTheFileAndTheCauseBeforeAborting)
{
    WriteLines("a.ems", {MaskLine({4, 9}), Line(0, 0, 1, sbas::FastCorrections{})});
    WriteLines("downloaded.lst", {"a.ems"});
    WriteLines("img", {"a file where the folder should be"});
    EXPECT_EQ(Run(module_.Program()),
              (Lines{" ", "QV_MONITOR: Reading input file(s)...", "QV_MONITOR: Reading file 1 / 1",
                     "QV_MONITOR: Processing data...", "Cannot write file \"img/QV_MONITOR_PRN004.bmp\". Not a directory",
                     "ERROR: Processing aborted"}));
}

// Masks of today's GEOs hold SBAS PRNs up to 158: each graph is named as the viewer opens it,
// and the all-PRN chart shows them.
TEST_F(MonitorRun, SbasPrnsOfTheMaskGetTheGraphNamesTheViewerOpens)
{
    sbas::FastCorrections fc;
    fc.udreis.fill(15);
    WriteLines("a.ems", {MaskLine({142, 158}), Line(0, 0, 1, fc)});
    WriteLines("downloaded.lst", {"a.ems"});
    Run(module_.Program());
    for (const char *name : {"img/QV_MONITOR_PRN142.bmp", "img/QV_MONITOR_PRN158.bmp"})
        EXPECT_TRUE(QFileInfo::exists(name)) << name;
    EXPECT_TRUE(HasPixel("img/QV_MONITOR_ALLPRN.bmp", qRgb(255, 0, 0)));
}

// The all-PRN chart draws each point in its status colour, at the PRN's row; a GEO above
// row 50 (PRN 131 at 51) raises the axis so that it shows.
TEST_F(MonitorRun, AllPrnChartShowsEachStatusInItsColour)
{
    struct Case {
        int prn, udrei;
        bool green, red;
    };
    for (const Case &c : {Case{5, 13, true, false}, Case{5, 15, false, true}, Case{5, 14, false, false},
                          Case{126, 0, true, false}, Case{131, 0, true, false}, Case{138, 15, false, true}}) {
        SCOPED_TRACE("PRN " + std::to_string(c.prn) + ", UDREI " + std::to_string(c.udrei));
        sbas::FastCorrections fc;
        fc.udreis.fill(c.udrei);
        WriteLines("a.ems", {MaskLine({c.prn}), Line(0, 0, 1, fc), Line(0, 0, 2, fc)});
        WriteLines("downloaded.lst", {"a.ems"});
        Run(module_.Program());
        EXPECT_EQ(HasPixel("img/QV_MONITOR_ALLPRN.bmp", qRgb(0, 255, 0)), c.green);
        EXPECT_EQ(HasPixel("img/QV_MONITOR_ALLPRN.bmp", qRgb(255, 0, 0)), c.red);
    }
}

} // namespace
