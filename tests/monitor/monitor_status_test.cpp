// What the monitoring-status charts make of the UDREIs, and the UDREIs decoded for them.
#include "modules/common/QuorvelFunctions.h"
#include "modules/monitor/MonitorModule.h"
#include "modules/monitor/MonitoringStatus.h"
#include "tests/monitor/ModuleRunFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;
using qv::testing::Line;

// UDREIs 0 and 13 both give status 1 in green, 14 gives status 2 in black, and 15 gives status 3
// in red; a cell without a UDREI gives status 0.
TEST(MonitoringStatus, MapsUdreisToStatusAndColour)
{
    struct Case {
        int udrei, status;
        std::uint32_t color;
    };
    for (const Case &c : {Case{0, 1, modules::MakeColor(0, 255, 0)}, Case{13, 1, modules::MakeColor(0, 255, 0)},
                          Case{14, 2, modules::MakeColor(0, 0, 0)}, Case{15, 3, modules::MakeColor(255, 0, 0)}}) {
        EXPECT_EQ(monitor::MonitoringStatus(c.udrei), c.status) << "UDREI " << c.udrei;
        EXPECT_EQ(monitor::StatusColor(c.status), c.color) << "UDREI " << c.udrei;
    }
    EXPECT_EQ(monitor::MonitoringStatus(modules::FastCorrectionTable::kNoUdrei), 0);
}

TEST(MonitoringStatus, ChartRowsAndTheAxisThatShowsThem)
{
    struct Case {
        int prn, row, top;
    };
    // PRNs up to 99 keep their number as their row, and 120 to 138 and 210 lose 80, so 131 lands
    // on row 51. The axis top is never below 50: row 50 keeps 50, row 51 lifts it to 60, and rows
    // 60, 99 and 130 give 70, 100 and 140.
    for (const Case &c : {Case{5, 5, 50}, Case{120, 40, 50}, Case{126, 46, 50}, Case{50, 50, 50}, Case{131, 51, 60},
                          Case{138, 58, 60}, Case{60, 60, 70}, Case{99, 99, 100}, Case{210, 130, 140}}) {
        EXPECT_EQ(monitor::ChartRow(c.prn), c.row) << "PRN " << c.prn;
        EXPECT_EQ(monitor::AllPrnAxisTop(c.row), c.top) << "PRN " << c.prn;
    }
    EXPECT_EQ(monitor::AllPrnAxisTop(0), 50); // no point at all
}

// Mask(count, iodp) makes a found mask of PRNs 1 to count. Each call runs CreateTables again,
// which replaces the tables.
class DecodeUdreis : public ::testing::Test {
protected:
    monitor::MonitorModule module_;

    void Mask(int count, int iodp = 0)
    {
        modules::PrnMask mask;
        for (int prn = 1; prn <= count; ++prn)
            mask.prns.push_back(prn);
        mask.iodp = iodp;
        mask.found = true;
        module_.CreateTables(mask, 0);
    }
};

TEST_F(DecodeUdreis, Type24WithTwentySlotsSetsSlots14To19Only)
{
    // With six UDREIs in type 24 and 20 mask slots, slots 14 to 19 get them in order (slot 16 gets
    // 13), and every other slot reads 99. The table still reports no corrections, although each
    // correction given is 8.
    Mask(20);
    sbas::MixedCorrections m;
    m.udreis = {0, 3, 13, 14, 15, 7};
    m.corrections = {8, 8, 8, 8, 8, 8};
    ASSERT_EQ(module_.DecodeUdreis(Line(0, 0, 0, m)), modules::LineOutcome::Row);
    const modules::FastCorrectionTable &t = module_.Table();
    EXPECT_FALSE(t.HasCorrections());
    ASSERT_EQ(t.RowCount(), 1);
    for (int slot = 1; slot <= 20; ++slot) {
        const int expected = slot >= 14 && slot <= 19 ? m.udreis[std::size_t(slot - 14)] : 99;
        EXPECT_EQ(t.Udrei(0, slot), expected) << "slot " << slot;
    }
}

TEST_F(DecodeUdreis, PatternType0CountsOnlyWhenItsIodpIsTheMasks)
{
    sbas::PatternMessage pattern;
    pattern.iodp = 1;
    Mask(3, 1);
    EXPECT_EQ(module_.DecodeUdreis(Line(0, 0, 0, pattern)), modules::LineOutcome::Row);
    // The second mask, with IODP 2, makes the pattern's IODP 1 no longer match. The tables are
    // rebuilt, so the count of 0 also shows that the earlier row is gone.
    Mask(3, 2);
    EXPECT_EQ(module_.DecodeUdreis(Line(0, 0, 0, pattern)), modules::LineOutcome::NoRow);
    EXPECT_EQ(module_.Table().RowCount(), 0);
}

} // namespace
