// QV_LTC runs in a working folder: console lines, chart files, failures.
#include "modules/ltc/LtcModule.h"
#include "tests/monitor/ModuleRunFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;
using qv::testing::Line;
using qv::testing::MaskLine;
using Lines = std::vector<std::string>;

// Half a names satellites at slots slotA and slotB at 01:minute:00 and half b none; slotA's
// satellite has dx 40, dy -40 and dz 8 counts (5, -5 and 1 m), and a slot of 0 names no satellite.
std::string Corrections(int minute, int slotA, int slotB)
{
    sbas::LongTermHalf h;
    h.a = {slotA, 1, 40, -40, 8, 100};
    h.b = {slotB, 1, -8, 16, 24, -100};
    return Line(1, minute, 0, sbas::LongTermCorrections{h, {}});
}

class LtcRun : public qv::testing::ModuleRunTest {
protected:
    // Kept as a member so its Table() can be read after Run returns.
    ltc::LtcModule module_;
};

TEST_F(LtcRun, ChartsEveryPrnWithCorrectionsAndOnlyThose)
{
    // Mask 5, 7, 120: PRNs 5 and 120 receive corrections, PRN 7 none.
    WriteLines("a.ems", {MaskLine({5, 7, 120}), Corrections(0, 1, 3), Corrections(1, 3, 1), Corrections(2, 0, 1)});
    WriteLines("downloaded.lst", {"a.ems"});
    EXPECT_EQ(Run(module_.Program()),
              (Lines{" ", "QV_LTC: Reading input file(s)...", "QV_LTC: Reading file 1 / 1", "QV_LTC: Processing data...",
                     "QV_LTC: Long term corrections plots for PRN 5 created",
                     "QV_LTC: Long term corrections plots for PRN 120 created", "QV_LTC: Processing finished"}));
    // Two charts per PRN, _1 and _2, and none for PRN 7.
    EXPECT_EQ(Images(), (QStringList{"QV_LTC_PRN005_1.bmp", "QV_LTC_PRN005_2.bmp", "QV_LTC_PRN120_1.bmp",
                                     "QV_LTC_PRN120_2.bmp"}));
    // One row per corrections line, including the third, which names only slot 1.
    EXPECT_EQ(module_.Table().RowCount(), 3);

    const QImage orbit("img/QV_LTC_PRN005_1.bmp");
    // Charts are drawn at 875 by 647 pixels.
    EXPECT_EQ(orbit.size(), QSize(875, 647));
    for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)})
        EXPECT_TRUE(HasPixel("img/QV_LTC_PRN005_1.bmp", c)) << "no line of colour " << std::hex << c;
    EXPECT_TRUE(HasPixel("img/QV_LTC_PRN005_2.bmp", qRgb(255, 0, 0)));
}

TEST_F(LtcRun, ErrorLineEndsDecodingButLaterFilesMustExist)
{
    WriteLines("a.ems", {MaskLine({5, 7}), Corrections(0, 1, 0)});
    WriteLines("b.ems", {Corrections(0, 2, 0)});
    WriteLines("downloaded.lst", {"a.ems", "ERROR: no messages", "b.ems"});
    // After the ERROR line of downloaded.lst no further file is read, so only file 1 / 2 appears,
    // and the data already read is still charted.
    EXPECT_EQ(Run(module_.Program()),
              (Lines{" ", "QV_LTC: Reading input file(s)...", "QV_LTC: Reading file 1 / 2", "ERROR: No input data available",
                     "QV_LTC: Processing data...", "QV_LTC: Long term corrections plots for PRN 5 created",
                     "QV_LTC: Processing finished"}));

    // With b.ems gone the run aborts before reading any file, so every listed file must exist,
    // even one past the ERROR line.
    QFile::remove("b.ems");
    EXPECT_EQ(Run(module_.Program()),
              (Lines{" ", "QV_LTC: Reading input file(s)...", "ERROR: File not found, processing aborted"}));
}

TEST_F(LtcRun, EmptyLineInAMessageFilePrintsTheFailureBeforeAborting)
{
    WriteLines("a.ems", {MaskLine({5}), Corrections(0, 1, 0), ""});
    WriteLines("downloaded.lst", {"a.ems"});
    // The empty line fails as an integer conversion, whose message is printed before the abort,
    // and no chart is written.
    EXPECT_EQ(Run(module_.Program()), (Lines{" ", "QV_LTC: Reading input file(s)...", "QV_LTC: Reading file 1 / 1",
                                             "'' is not a valid integer value", "ERROR: Processing aborted"}));
    EXPECT_TRUE(Images().isEmpty());
}

// A damaged file whose type field runs for megabytes: the failure's own line quotes the
// field's start, not the whole field.
TEST_F(LtcRun, HugeDamagedFieldGivesAShortFailureLine)
{
    std::string damaged = Corrections(1, 1, 0);
    // Position 22 starts the type field; it becomes 20 MiB of '2' followed by 'x', and the failure
    // line quotes only its first 32 characters.
    damaged.replace(22, 2, std::string(20 << 20, '2') + "x");
    WriteLines("a.ems", {MaskLine({5}), Corrections(0, 1, 0), damaged});
    WriteLines("downloaded.lst", {"a.ems"});
    EXPECT_EQ(Run(module_.Program()),
              (Lines{" ", "QV_LTC: Reading input file(s)...", "QV_LTC: Reading file 1 / 1",
                     "'" + std::string(32, '2') + "...' is not a valid integer value",
                     "ERROR: Processing aborted"}));
    EXPECT_TRUE(Images().isEmpty());
}

TEST_F(LtcRun, WithoutMaskCorrectionsNameNoSlotAndNothingIsCharted)
{
    WriteLines("a.ems", {Corrections(0, 1, 2)});
    WriteLines("downloaded.lst", {"a.ems"});
    EXPECT_EQ(Run(module_.Program()),
              NoGraphRun("QV_LTC", "QV_LTC: no graph drawn: the period holds no PRN mask (message type 1)"));
    // Without a mask the line still makes a row; only the charting finds no slot to name.
    EXPECT_EQ(module_.Table().RowCount(), 1);
    EXPECT_TRUE(Images().isEmpty());
}

// A period without a chart to draw says in one line what it lacked.
TEST_F(LtcRun, NothingToPlotSaysWhy)
{
    // none holds the IGP mask and delay lines, reused as none[0] and none[1] in the second case.
    const Lines none = IgpMaskAndDelaysOnly();
    // With a mask of two PRNs, slots 3 and 4 lie beyond it, which gives the third reason.
    ExpectNoGraph(module_.Program(),
                  {{"types 18 and 26 only", none,
                    "QV_LTC: no graph drawn: the period holds no PRN mask (message type 1) and no long-term "
                    "corrections (message types 24 and 25)"},
                   {"a mask and no long-term corrections", {MaskLine({5, 7}), none[0], none[1]},
                    "QV_LTC: no graph drawn: the period holds no long-term corrections (message types 24 and 25)"},
                   {"corrections for slots beyond the mask", {MaskLine({5, 7}), Corrections(0, 3, 4)},
                    "QV_LTC: no graph drawn: the long-term corrections name no satellite of the PRN mask"}});
}

TEST_F(LtcRun, AnyArgumentDoesNothing)
{
    WriteLines("downloaded.lst", {"missing.ems"});
    // An argument makes the program print nothing and create no img folder.
    EXPECT_TRUE(Run(module_.Program(), {"x"}).empty());
    EXPECT_FALSE(Exists("img"));
}

TEST_F(LtcRun, ChartThatCannotBeWrittenNamesTheFileAndTheCauseBeforeAborting)
{
    WriteLines("a.ems", {MaskLine({5}), Corrections(0, 1, 0)});
    WriteLines("downloaded.lst", {"a.ems"});
    // A file named img stops the folder from being made; the run aborts at the first chart, naming
    // it and the system's cause.
    WriteLines("img", {"a file where the folder should be"});
    EXPECT_EQ(Run(module_.Program()), (Lines{" ", "QV_LTC: Reading input file(s)...", "QV_LTC: Reading file 1 / 1",
                                             "QV_LTC: Processing data...",
                                             "Cannot write file \"img/QV_LTC_PRN005_1.bmp\". Not a directory",
                                             "ERROR: Processing aborted"}));
}

TEST_F(LtcRun, TableHoldsEveryRowOfALongFile)
{
    Lines lines{MaskLine({5})};
    sbas::LongTermHalf half;
    half.a = {1, 0, 1, 1, 1, 1};
    for (int i = 0; i < 1500; ++i)
        lines.push_back(Line(i / 3600, i / 60 % 60, i % 60, sbas::LongTermCorrections{half, {}}));
    WriteLines("a.ems", lines);
    WriteLines("downloaded.lst", {"a.ems"});
    Run(module_.Program());
    EXPECT_EQ(module_.Table().RowCount(), 1500);
    EXPECT_EQ(module_.Table().Cells(1).size(), 1500u);
    // Time is day of year plus fraction of day: day 153 and 1499 s.
    EXPECT_DOUBLE_EQ(module_.Table().Time(1499), 153 + 1499.0 / 86400);
}

} // namespace
