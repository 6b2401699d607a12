// Fast corrections and UDREIs per mask slot, decoded from encoded messages: which slots
// each type serves for a given mask size, the values, type 0, damaged lines and rows
// beyond the reserved number.
#include "modules/common/FastCorrections.h"
#include "standins/broadcast/SbasEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sbas = qv::sbas;
using qv::modules::FastCorrectionBlockOf;
using qv::modules::FastCorrectionTable;
using qv::modules::LineOutcome;

namespace {

// Every message is stamped 2 May 2024, 06:30:00 unless a test passes its own time. The time-of-row
// check below expects 123 + 6.5/24, since 2 May is day 123 of the leap year 2024.
const sbas::MessageTime kTime{2024, 5, 2, 6, 30, 0};

std::string Encode(const sbas::MessageFields &fields, sbas::MessageTime time = kTime)
{
    return sbas::MessageLine(120, time, fields);
}

// Fast corrections of one block: slot value i gives correction 10 + i and UDREI i % 14.
sbas::FastCorrections Block(int type, int iodp = 0)
{
    sbas::FastCorrections f;
    f.type = type;
    f.iodp = iodp;
    // A block carries 13 fields. For type 3, field 0 holds correction 30 with UDREI 3, and field
    // 12 holds 42 with UDREI (3 + 12) % 14 = 1, so values of different types and fields stay
    // distinct.
    for (int i = 0; i < 13; ++i) {
        f.corrections[std::size_t(i)] = 10 * type + i;
        f.udreis[std::size_t(i)] = (type + i) % 14;
    }
    return f;
}

sbas::MixedCorrections Mixed()
{
    sbas::MixedCorrections m;
    // Six fields with corrections −100 to −105 and UDREIs 13 down to 8, so the i-th served slot
    // can be checked against 13 − i.
    for (int i = 0; i < 6; ++i) {
        m.corrections[std::size_t(i)] = -100 - i;
        m.udreis[std::size_t(i)] = 13 - i;
    }
    return m;
}

// The slots of the newest row that hold a UDREI.
std::vector<int> FilledSlots(const FastCorrectionTable &t)
{
    std::vector<int> served;
    // Each test calls this after the rows it checks are decoded, so the newest row is the one just
    // opened.
    const int row = t.RowCount() - 1;
    for (int s = 1; s <= t.SlotCount(); ++s)
        if (t.Udrei(row, s) != FastCorrectionTable::kNoUdrei)
            served.push_back(s);
    return served;
}

// Both ends are included, and the result is empty when first is greater than last.
std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int s = first; s <= last; ++s)
        v.push_back(s);
    return v;
}

} // namespace

TEST(FastCorrections, SlotsServedByEachTypeForEachMaskSize)
{
    // Worked cases: with 31 slots, type 3 takes slots 14–26, and type 4 takes only 27–31 of its 13
    // fields. Type 24 with 20 slots takes 14–19. With 13, 26 or 39 slots, type 24 fills nothing.
    // With 60 slots it stops at 45 after six fields.
    struct Case {
        int maskCount;
        int type;
        std::vector<int> served;
    } cases[] = {
        {10, 2, Range(1, 10)}, {10, 3, {}}, {10, 4, {}}, {10, 5, {}}, {10, 24, Range(1, 6)},
        {31, 2, Range(1, 13)}, {31, 3, Range(14, 26)}, {31, 4, Range(27, 31)}, {31, 5, {}}, {31, 24, Range(27, 31)},
        {20, 24, Range(14, 19)}, {13, 24, {}}, {26, 24, {}}, {39, 24, {}}, {40, 24, {40}},
        {45, 24, Range(40, 45)}, {51, 5, Range(40, 51)}, {5, 24, Range(1, 5)}, {0, 2, {}}, {0, 24, {}},
        {14, 24, {14}}, {27, 24, {27}}, {60, 24, Range(40, 45)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("mask " + std::to_string(c.maskCount) + ", type " + std::to_string(c.type));
        // The second argument being true keeps corrections as well as UDREIs.
        FastCorrectionTable table(c.maskCount, true);
        const std::string line = c.type == 24 ? Encode(Mixed()) : Encode(Block(c.type));
        ASSERT_EQ(table.DecodeLine(line, 0), LineOutcome::Row);
        ASSERT_EQ(table.RowCount(), 1);
        EXPECT_EQ(FilledSlots(table), c.served);
        for (std::size_t i = 0; i < c.served.size(); ++i) {
            const int s = c.served[i];
            if (c.type == 24) {
                EXPECT_EQ(table.Udrei(0, s), 13 - int(i));
                // Each correction unit scales to 0.125, so −100 becomes −12.5.
                EXPECT_DOUBLE_EQ(table.Prc(0, s), (-100 - int(i)) * 0.125);
            } else {
                EXPECT_EQ(table.Udrei(0, s), (c.type + int(i)) % 14);
                EXPECT_DOUBLE_EQ(table.Prc(0, s), (10 * c.type + int(i)) * 0.125);
            }
        }
        // Slots of the mask that the message does not serve keep a NaN correction rather than 0.
        for (int s = 1; s <= c.maskCount; ++s)
            if (std::find(c.served.begin(), c.served.end(), s) == c.served.end()) {
                EXPECT_TRUE(std::isnan(table.Prc(0, s))) << s;
            }
    }
}

TEST(FastCorrections, Type6GivesUdreisOnlyAndNeverReadsPastItsFiftyOneFields)
{
    sbas::IntegrityInformation info;
    // The UDREIs cycle 0 to 15, so values 14 and 15 are decoded here, unlike in Block.
    for (int i = 0; i < 51; ++i)
        info.udreis[std::size_t(i)] = i % 16;
    for (int maskCount : {3, 51, 60}) {
        SCOPED_TRACE(maskCount);
        FastCorrectionTable table(maskCount, true);
        ASSERT_EQ(table.DecodeLine(Encode(info), 0), LineOutcome::Row);
        for (int s = 1; s <= maskCount; ++s) {
            // With 60 slots, slots 52–60 stay at kNoUdrei. With 3 slots, only the first three
            // fields are read.
            EXPECT_EQ(table.Udrei(0, s), s <= 51 ? (s - 1) % 16 : FastCorrectionTable::kNoUdrei) << s;
            EXPECT_TRUE(std::isnan(table.Prc(0, s)));
        }
    }
    EXPECT_EQ(FastCorrectionBlockOf(6, 60).count, 51);
}

TEST(FastCorrections, CorrectionExtremes)
{
    sbas::FastCorrections f = Block(2);
    // The correction field spans −2048 to 2047: −2048 × 0.125 = −256 and 2047 × 0.125 = 255.875.
    f.corrections[0] = -2048;
    f.corrections[1] = -1;
    f.corrections[2] = 2047;
    f.corrections[3] = 0;
    FastCorrectionTable table(4, true);
    table.DecodeLine(Encode(f), 0);
    EXPECT_DOUBLE_EQ(table.Prc(0, 1), -256.0);
    EXPECT_DOUBLE_EQ(table.Prc(0, 2), -0.125);
    EXPECT_DOUBLE_EQ(table.Prc(0, 3), 255.875);
    EXPECT_DOUBLE_EQ(table.Prc(0, 4), 0.0);
}

TEST(FastCorrections, TypeZeroAndTypesThatOpenNoRow)
{
    const int maskIodp = 2;
    FastCorrectionTable table(13, true);
    // Holds the result of the same block sent as type 2, so the type 0 row can be compared against
    // it.
    FastCorrectionTable asType2(13, true);
    ASSERT_EQ(asType2.DecodeLine(Encode(Block(2)), maskIodp), LineOutcome::Row);

    EXPECT_EQ(table.DecodeLine(Encode(sbas::ZeroMessage{}), maskIodp), LineOutcome::NoRow);
    // The pattern message's second value 1 differs from maskIodp, and it opens no row. The same
    // message with 2 later does open one.
    EXPECT_EQ(table.DecodeLine(Encode(sbas::PatternMessage{2, 1}), maskIodp), LineOutcome::NoRow);
    sbas::PrnMask mask{{1, 2, 3}, 2};
    sbas::DegradationFactors factors;
    EXPECT_EQ(table.DecodeLine(Encode(mask), maskIodp), LineOutcome::NoRow);
    EXPECT_EQ(table.DecodeLine(Encode(factors), maskIodp), LineOutcome::NoRow);
    EXPECT_EQ(table.DecodeLine(Encode(sbas::LongTermCorrections{}), maskIodp), LineOutcome::NoRow);
    EXPECT_EQ(table.RowCount(), 0);

    // A usable type 0 message makes the row a type 2 message with its content makes.
    ASSERT_EQ(table.DecodeLine(Encode(sbas::TestMessage{Block(2)}), maskIodp), LineOutcome::Row);
    ASSERT_EQ(table.DecodeLine(Encode(sbas::PatternMessage{2, maskIodp}), maskIodp), LineOutcome::Row);
    EXPECT_EQ(table.RowCount(), 2);
    for (int s = 1; s <= 13; ++s) {
        EXPECT_EQ(table.Udrei(0, s), asType2.Udrei(0, s));
        EXPECT_EQ(table.Prc(0, s), asType2.Prc(0, s));
        EXPECT_EQ(table.Udrei(1, s), 0xA); // the pattern read as UDREIs
    }
    EXPECT_DOUBLE_EQ(table.Time(0), 123 + 6.5 / 24); // 2 May 2024, 06:30
}

TEST(FastCorrections, DamagedLinesOpenNoRowButBadTimeStampsFail)
{
    FastCorrectionTable table(13, true);
    std::string line = Encode(Block(2));
    std::string lower = line;
    // A lowercase hex digit and a changed character make the text unreadable as hex, so the line
    // is Damaged and adds no row.
    lower[lower.size() - 20] = 'a';
    lower[30] = 'b';
    EXPECT_EQ(table.DecodeLine(lower, 0), LineOutcome::Damaged);
    EXPECT_EQ(table.DecodeLine(line.substr(0, line.size() - 10), 0), LineOutcome::Damaged);
    EXPECT_EQ(table.RowCount(), 0);
    std::string badHour = line;
    // A bad time stamp character throws instead of giving Damaged.
    badHour[13] = 'x';
    EXPECT_THROW(table.DecodeLine(badHour, 0), qv::ConvertError);
    // Types that open no row are not judged by their text.
    EXPECT_EQ(table.DecodeLine(line.substr(0, 26).replace(22, 1, "9"), 0), LineOutcome::NoRow);
}

TEST(FastCorrections, RowsBeyondTheReservedNumberKeepTheirValues)
{
    // Only 2 rows are reserved, yet 5000 are decoded, so the table must grow past its reservation
    // without losing earlier rows.
    FastCorrectionTable table(20, true, 2);
    sbas::MessageTime t = kTime;
    for (int i = 0; i < 5000; ++i) {
        t.second = i % 60;
        t.minute = (i / 60) % 60;
        // Types 2 and 3 take turns. With 20 slots, the first field of type 3 lands on slot 14, and
        // that of type 2 lands on slot 1.
        sbas::FastCorrections f = Block(2 + i % 2);
        // Cycles through every value from −2048 to 2047.
        f.corrections[0] = i % 4096 - 2048;
        f.udreis[0] = i % 16;
        ASSERT_EQ(table.DecodeLine(Encode(f, t), 0), LineOutcome::Row);
    }
    ASSERT_EQ(table.RowCount(), 5000);
    for (int i = 0; i < 5000; i += 37) {
        const int slot = i % 2 ? 14 : 1;
        EXPECT_EQ(table.Udrei(i, slot), i % 16);
        EXPECT_DOUBLE_EQ(table.Prc(i, slot), (i % 4096 - 2048) * 0.125);
        // Each row carries only its own type's slots, so the other block's first slot has no
        // UDREI.
        EXPECT_EQ(table.Udrei(i, i % 2 ? 1 : 14), FastCorrectionTable::kNoUdrei);
    }
}

TEST(FastCorrections, UdreiOnlyTableKeepsNoCorrections)
{
    // With false, corrections are dropped but UDREIs still decode. Slot 5 is field 4 of type 2,
    // giving (2 + 4) % 14 = 6.
    FastCorrectionTable table(13, false);
    ASSERT_EQ(table.DecodeLine(Encode(Block(2)), 0), LineOutcome::Row);
    EXPECT_FALSE(table.HasCorrections());
    EXPECT_EQ(table.Udrei(0, 5), (2 + 4) % 14);
}
