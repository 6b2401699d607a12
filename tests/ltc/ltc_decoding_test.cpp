// Long-term corrections of type 24 and 25 lines placed into the slots of the table.
#include "modules/ltc/LongTermDecoding.h"
#include "modules/ltc/LtcModule.h"
#include "tests/monitor/ModuleRunFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qv;
using qv::testing::Line;
using sbas::LongTermHalf;
using sbas::LongTermSatellite;

constexpr double kNs = 1.0 / 2147483648.0;     // one count of a clock correction, 2^-31 s
constexpr double kRate = 1.0 / 2048.0;         // one count of an orbit rate, 2^-11 m/s
constexpr double kClockRate = 1.0 / 549755813888.0; // one count of a clock rate, 2^-39 s/s

// The velocity code stays at LongTermHalf's default, the code 0 of these tests, so the half
// carries two satellites a and b; a b left empty has mask number 0 and fills no slot.
LongTermHalf Code0(LongTermSatellite a, LongTermSatellite b = {})
{
    LongTermHalf h;
    h.a = a;
    h.b = b;
    return h;
}

// Velocity code 1 carries one satellite with its rates: dxRate, dyRate and dzRate in 2^-11 m/s
// counts, daf1 in 2^-39 s/s counts, and t0 in counts of 16 s, so 2696 is 43136 s, 11:58:56.
LongTermHalf Code1(LongTermSatellite a, int dxRate, int dyRate, int dzRate, int daf1, int t0)
{
    LongTermHalf h;
    h.velocityCode = 1;
    h.a = a;
    h.dxRate = dxRate, h.dyRate = dyRate, h.dzRate = dzRate, h.daf1 = daf1, h.t0 = t0;
    return h;
}

// Type 24 with fast corrections in its first half, which the long-term decoding must pass by.
std::string Type24(LongTermHalf half)
{
    sbas::MixedCorrections m;
    m.corrections = {100, -200, 300, 400, 500, 600};
    m.udreis = {1, 2, 3, 4, 5, 6};
    m.blockId = 1, m.iodf = 2, m.iodp = 3;
    m.longTerm = half;
    // Stamped at 12:00:00, so the row's time is 153.5, the same as a type 25 line at the default
    // hour.
    return Line(12, 0, 0, m);
}

std::string Type25(LongTermHalf first, LongTermHalf second, int hour = 12, int minute = 0)
{
    return Line(hour, minute, 0, sbas::LongTermCorrections{first, second});
}

// Values expected in one slot: x, y and z in metres, clock in seconds.
struct Filled {
    int slot;
    double x, y, z, clock;
};

struct DecodeCase {
    const char *name;
    // The mask count the table is built with; slots run from 1 to it.
    int slotCount;
    std::string line;
    std::vector<Filled> filled; // every other slot of the row holds no value
};

class LongTermDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LongTermDecoding, OpensOneRowAndFillsOnlyTheNamedSlots)
{
    const DecodeCase &c = GetParam();
    ltc::LongTermTable table(c.slotCount);
    ASSERT_EQ(ltc::DecodeLongTermCorrections(c.line, table), modules::LineOutcome::Row);
    ASSERT_EQ(table.RowCount(), 1);
    EXPECT_DOUBLE_EQ(table.Time(0), 153.5); // 1 June 2024, 12:00
    // Every slot is visited, so a value written into a slot the case does not name fails the test.
    for (int slot = 1; slot <= c.slotCount; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const ltc::LongTermCell cell = table.Cell(0, slot);
        const auto f = std::find_if(c.filled.begin(), c.filled.end(), [&](const Filled &e) { return e.slot == slot; });
        if (f == c.filled.end()) {
            // NaN marks no value, so an unfilled slot must be NaN in every field and absent from
            // its column's cell list.
            EXPECT_TRUE(std::isnan(cell.x) && std::isnan(cell.y) && std::isnan(cell.z) && std::isnan(cell.clock));
            EXPECT_TRUE(table.Cells(slot).empty());
            continue;
        }
        EXPECT_DOUBLE_EQ(cell.x, f->x);
        EXPECT_DOUBLE_EQ(cell.y, f->y);
        EXPECT_DOUBLE_EQ(cell.z, f->z);
        EXPECT_DOUBLE_EQ(cell.clock, f->clock);
    }
}

// A satellite's braces hold its mask number, then a field these cases do not read back, then dx,
// dy, dz and daf0, with offsets in counts of 0.125 m: in the first case 10, -20 and 255 give 1.25,
// -2.5 and 31.875 m, and daf0 -512 gives -512 counts of 2^-31 s. Code 1 adds rate times the 64 s
// from t0 to the line, so x is 127.875 m plus 64 times 127 rate counts. The last entry of a line
// wins a slot it names twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongTermDecoding,
    ::testing::Values(
        DecodeCase{"Type24Code0WithMaskNumbers3And0", 5,
                   Type24(Code0({3, 7, 10, -20, 255, -512})),
                   {{3, 1.25, -2.5, 31.875, -512 * kNs}}},
        // Velocity code 1 at 12:00:00 with t0 = 2696 (11:58:56): corrections 64 s on.
        DecodeCase{"Type25Code1ThenCode0FillsThreeSlots", 4,
                   Type25(Code1({1, 0, 1023, -1024, 0, -1}, 127, -128, 1, -1, 2696),
                          Code0({2, 0, 8, 16, 24, 32}, {4, 0, -8, -16, -24, -32})),
                   {{1, 127.875 + 64 * 127 * kRate, -128.0 - 64 * 128 * kRate, 64 * kRate, -kNs - 64 * kClockRate},
                    {2, 1.0, 2.0, 3.0, 32 * kNs},
                    {4, -1.0, -2.0, -3.0, -32 * kNs}}},
        DecodeCase{"Type25WithAllMaskNumbers0", 3,
                   Type25(Code0({0, 1, 5, 5, 5, 5}, {0, 1, 6, 6, 6, 6}), Code0({0, 2, 7, 7, 7, 7})),
                   {}},
        DecodeCase{"NineBitExtremes", 2,
                   Type24(Code0({2, 0, 255, -1, -256, 511})),
                   {{2, 31.875, -0.125, -32.0, 511 * kNs}}},
        DecodeCase{"SatelliteBOverwritesAOfTheSameSlot", 3,
                   Type24(Code0({2, 0, 1, 1, 1, 1}, {2, 0, 9, 9, 9, 9})),
                   {{2, 1.125, 1.125, 1.125, 9 * kNs}}},
        DecodeCase{"SecondHalfOverwritesTheFirstForTheSameSlot", 3,
                   Type25(Code0({3, 0, 1, 1, 1, 1}), Code0({0, 0, 0, 0, 0, 0}, {3, 0, 2, 2, 2, 2})),
                   {{3, 0.25, 0.25, 0.25, 2 * kNs}}},
        // Mask numbers beyond the mask count name a slot the table does not have.
        DecodeCase{"MaskNumberBeyondTheMaskCountIsSkipped", 2,
                   Type25(Code0({5, 0, 1, 1, 1, 1}, {2, 0, 3, 3, 3, 3}), Code1({51, 0, 1, 1, 1, 1}, 0, 0, 0, 0, 0)),
                   {{2, 0.375, 0.375, 0.375, 3 * kNs}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Velocity code 1 with dx 0 and a rate of one count: X is the time offset in 2^-11 m.
struct OffsetCase {
    // The line's time of day, and t0 in 16 s counts; dt is the expected offset in seconds.
    int hour, minute, second, t0;
    int dt;
};

class TimeFromApplicability : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(TimeFromApplicability, IsTheOffsetWithinHalfADay)
{
    const OffsetCase &c = GetParam();
    // Seconds of the day, so 23:59:00 is 86340.
    EXPECT_EQ(ltc::TimeFromApplicability(c.hour * 3600 + c.minute * 60 + c.second, c.t0), c.dt);

    ltc::LongTermTable table(1);
    const std::string line = Line(c.hour, c.minute, c.second,
                                  sbas::LongTermCorrections{Code1({1, 0, 0, 0, 0, 0}, 1, 0, 0, 0, c.t0), {}});
    ASSERT_EQ(ltc::DecodeLongTermCorrections(line, table), modules::LineOutcome::Row);
    // With dx 0 and an X rate of one count, x is dt counts of 2^-11 m, which shows the decoding
    // applies the same offset.
    EXPECT_DOUBLE_EQ(table.Cell(0, 1).x, c.dt * kRate);
}

// dt is line time minus t0 times 16, moved by whole days into -43200 exclusive to 43200: 60 minus
// 5396 times 16 is -86276, plus 86400 gives 124; 86340 minus 32 is 86308, less 86400 gives -92; t0
// 8191 is 131056 s, so 0 minus it needs two days added to reach 41744.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeFromApplicability,
    ::testing::Values(OffsetCase{0, 1, 0, 0, 60},        // t0 at midnight, line at 00:01:00
                      OffsetCase{0, 1, 0, 5, -20},       // t0 after the line: extrapolated backwards
                      OffsetCase{0, 1, 0, 5396, 124},    // t0 23:58:56 of the evening before
                      OffsetCase{23, 59, 0, 2, -92},     // t0 00:00:32 of the next day
                      OffsetCase{12, 0, 0, 0, 43200},    // half a day stays positive
                      OffsetCase{0, 0, 0, 2700, 43200},  // -43200 is taken as +43200
                      OffsetCase{0, 0, 0, 8191, 41744})); // a t0 beyond the day

TEST(LongTermDecoding, OtherTypesLeaveTheTableUnchanged)
{
    ltc::LongTermTable table(3);
    sbas::FastCorrections fc;
    // A PRN mask, fast corrections and ionospheric delays each return NoRow and open no row.
    for (const std::string &line : {Line(0, 0, 0, sbas::PrnMask{{1, 2, 3}, 0}), Line(0, 0, 1, fc),
                                    Line(0, 0, 2, sbas::IonosphericDelays{})})
        EXPECT_EQ(ltc::DecodeLongTermCorrections(line, table), modules::LineOutcome::NoRow) << line;
    EXPECT_EQ(table.RowCount(), 0);
}

TEST(LongTermDecoding, DamagedTextOpensNoRow)
{
    ltc::LongTermTable table(3);
    std::string hex = sbas::MessageHex(sbas::LongTermCorrections{Code0({1, 0, 1, 1, 1, 1}), {}});
    std::string lower = hex;
    // A lower-case hex digit, and text cut to 40 characters, each count as damage, never as a row.
    lower[20] = 'a';
    for (const std::string &text : {lower, hex.substr(0, 40)}) {
        const std::string line = sbas::FormatMessageLine(120, {2024, 6, 1, 0, 0, 0}, 25, text);
        EXPECT_EQ(ltc::DecodeLongTermCorrections(line, table), modules::LineOutcome::Damaged) << line;
    }
    EXPECT_EQ(table.RowCount(), 0);
}

TEST(LongTermDecoding, BadTimeStampFailsWhateverTheType)
{
    ltc::LongTermTable table(3);
    for (std::string line : {Line(0, 0, 0, sbas::FastCorrections{}), Line(0, 0, 0, sbas::LongTermCorrections{})}) {
        // A bad hour throws ConvertError both for fast corrections, which otherwise give NoRow,
        // and for long-term corrections.
        line.replace(13, 2, "1x"); // the hour
        EXPECT_THROW(ltc::DecodeLongTermCorrections(line, table), ConvertError) << line;
    }
    EXPECT_EQ(table.RowCount(), 0);
}

struct ClockCase {
    double lo, hi;
    ltc::AxisLimits limits;
};

class ClockAxis : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockAxis, LimitsAreWholeNumbersAroundTheValues)
{
    // Bounds are widened to whole numbers: 0.4 to 2.3 gives 0 to 3, while a low of 0 or -3.0 and a
    // high of 2.0 get a further unit past them; a high of 0 stays 0.
    EXPECT_EQ(ltc::ClockAxisLimits(GetParam().lo, GetParam().hi), GetParam().limits);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClockAxis,
                         ::testing::Values(ClockCase{0.4, 2.3, {0, 3}}, ClockCase{0, 2.0, {-1, 3}},
                                           ClockCase{-0.4, -0.4, {-1, 0}}, ClockCase{-3.0, 0, {-4, 0}},
                                           ClockCase{-7.9, 7.9, {-8, 8}}));

} // namespace
