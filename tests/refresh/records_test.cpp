// Recording message lines: content keys read from the messages, the type 0 rule, the
// mask of the first type 1 message, damaged lines, and the long-term correction group
// that depends on that mask.
#include "modules/refresh/MessageRecords.h"
#include "standins/broadcast/SbasEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace qv::refresh;
namespace sbas = qv::sbas;

namespace {

// Builds one message line at the given second past 10:00 on a fixed day, so 601 gives minute 10,
// second 1; the second must stay below 3600 to keep the minute in range.
std::string Line(int second, const sbas::MessageFields &fields) {
    sbas::MessageTime t{2024, 5, 1, 10, second / 60, second % 60};
    return sbas::MessageLine(120, t, fields);
}

// The mask lists PRNs 1 to count in order, so Mask(3) holds 1, 2, 3 and Mask(0) holds none.
sbas::PrnMask Mask(int count, int iodp = 1) {
    sbas::PrnMask m;
    for (int i = 1; i <= count; ++i)
        m.prns.push_back(i);
    m.iodp = iodp;
    return m;
}

// The second satellite number is set only for velocity code 0; with velocity code 1 it keeps its
// default, which is how the key cases below leave that satellite out.
sbas::LongTermHalf Half(int a, int b, int velocityCode = 0) {
    sbas::LongTermHalf h;
    h.velocityCode = velocityCode;
    h.a.prnMaskNumber = a;
    if (velocityCode == 0)
        h.b.prnMaskNumber = b;
    return h;
}

sbas::MixedCorrections Type24(int blockId, sbas::LongTermHalf half) {
    sbas::MixedCorrections m;
    m.blockId = blockId;
    m.longTerm = half;
    return m;
}

sbas::LongTermCorrections Type25(sbas::LongTermHalf first, sbas::LongTermHalf second) {
    return {first, second};
}

// Slots are numbered from 1, so slot 51 fills the last indicator, index 50; slots not named keep
// their default.
sbas::DegradationFactors Type7(std::vector<std::pair<int, int>> slotIndicators) {
    sbas::DegradationFactors f;
    for (auto [slot, ai] : slotIndicators)
        f.indicators[std::size_t(slot - 1)] = ai;
    return f;
}

// Reads the newest record, so it needs at least one recorded line.
int KeyOf(const MessageRecords &records) {
    return records.Records().back().key;
}

} // namespace

TEST(RefreshRecords, ContentKeysSayWhatEachMessageUpdates) {
    sbas::IgpMask band5;
    band5.band = 5;
    band5.igps = {1, 2};
    sbas::IonosphericDelays delays;
    delays.band = 3;
    delays.block = 7;
    sbas::GeoNavigation geo;
    geo.t0 = 100;

    struct Case {
        const char *name;
        sbas::MessageFields fields;
        int key;
    };
    // The expected keys put each satellite number in two decimal digits: halves (1, 2) and (3, 4)
    // give 01 02 03 04, or 1020304, and a left-out second satellite reads 00, as in 11003300; type
    // 26 band 3, block 7 gives 307.
    const std::vector<Case> cases = {
        {"type 1: its IODP", Mask(5, 3), 3},
        {"type 18: the band", band5, 5},
        {"type 26: band and block", delays, 307},
        {"type 24, velocity code 0: block and both satellites", Type24(2, Half(5, 9)), 40509},
        {"type 24, velocity code 1: block and one satellite", Type24(0, Half(12, 0, 1)), 21200},
        {"type 25: both halves with velocity code 0", Type25(Half(1, 2), Half(3, 4)), 1020304},
        {"type 25: velocity code 1 leaves the second satellite out", Type25(Half(11, 0, 1), Half(33, 0, 1)),
         11003300},
        {"type 25: mixed velocity codes", Type25(Half(7, 0, 1), Half(8, 51)), 7000851},
        {"type 7 before any mask: largest indicator of all 51 slots", Type7({{3, 4}, {51, 9}}), 9},
        {"type without a rule: 0", geo, 0},
        {"fast corrections: 0", sbas::FastCorrections{}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record set per case keeps a mask from an earlier case away from the type 7 key.
        MessageRecords records;
        ASSERT_TRUE(records.RecordMessage(Line(0, c.fields)));
        ASSERT_EQ(records.RecordCount(), 1);
        EXPECT_EQ(records.Records()[0].type, sbas::MessageTypeOf(c.fields));
        EXPECT_EQ(KeyOf(records), c.key);
    }
}

TEST(RefreshRecords, Type7KeyReadsTheMaskSlotsOnceAMaskExists) {
    MessageRecords records;
    // Slot 2 carries 3 and slot 4 carries 11, so the key shows which slots were read.
    const auto type7 = Type7({{2, 3}, {4, 11}});
    ASSERT_TRUE(records.RecordMessage(Line(0, type7)));
    EXPECT_EQ(KeyOf(records), 11) << "before the mask: all 51 slots";
    // This mask of PRNs 1 to 3 makes slot 4 fall outside it, so the next type 7 key drops from 11
    // to 3.
    ASSERT_TRUE(records.RecordMessage(Line(6, Mask(3))));
    ASSERT_TRUE(records.RecordMessage(Line(12, type7)));
    EXPECT_EQ(KeyOf(records), 3) << "slot 4 lies outside a mask of three PRNs";
}

// A mask of more than 51 PRNs must not make the key read past the 51 indicators the
// message holds, into its parity.
TEST(RefreshRecords, Type7KeyReadsOnlyTheIndicatorsTheMessageHolds) {
    MessageRecords records;
    // Sixty PRNs is more than the 51 indicators a type 7 message holds.
    ASSERT_TRUE(records.RecordMessage(Line(0, Mask(60))));
    ASSERT_EQ(records.Mask().Count(), 60);

    std::string line = Line(6, Type7({{51, 0}}));
    // Digit 57 holds the last two bits of slot 51's indicator and the first two parity
    // bits; set the parity bits, so that a 52nd indicator would read 12.
    const std::size_t hex = line.rfind(' ') + 1;
    line[hex + 56] = '3';
    ASSERT_TRUE(records.RecordMessage(line));
    // Slot 51 carries 0, so any key other than 0 would come from reading beyond the 51 indicators.
    EXPECT_EQ(KeyOf(records), 0);
}

TEST(RefreshRecords, FirstType1MessageSetsTheMaskForGood) {
    MessageRecords records;
    sbas::PrnMask first;
    first.prns = {3, 7, 120};
    first.iodp = 1;
    sbas::PrnMask second;
    second.prns = {1, 2};
    second.iodp = 2;
    ASSERT_TRUE(records.RecordMessage(Line(0, first)));
    // A second type 1 message with a different IODP and PRNs must leave the mask as the first one
    // set it.
    ASSERT_TRUE(records.RecordMessage(Line(6, second)));
    EXPECT_EQ(records.Mask().prns, (std::vector<int>{3, 7, 120}));
    EXPECT_EQ(records.Records()[1].key, 2) << "the later mask still has its own IODP as key";
}

TEST(RefreshRecords, Type0MessagesUsableAgainstTheMaskIodpCountAsType2Too) {
    sbas::TestMessage test;
    test.content.type = 2;
    test.content.iodp = 3;
    test.content.corrections[0] = 5;

    struct Case {
        const char *name;
        sbas::MessageFields fields;
        int maskIodp;
        std::vector<int> types;
    };
    const std::vector<Case> cases = {
        {"test message with type 2 content", test, 1, {2, 0}},
        {"all data zero", sbas::ZeroMessage{}, 1, {0}},
        {"pattern with another IODP", sbas::PatternMessage{2, 3}, 1, {0}},
        {"pattern with the mask IODP", sbas::PatternMessage{2, 1}, 1, {2, 0}},
        {"pattern before any mask", sbas::PatternMessage{2, 0}, -1, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecords records;
        // Each case expects the type 2 copy, when there is one, first and the type 0 record after
        // it.
        ASSERT_TRUE(records.RecordWithType0Rule(Line(30, c.fields), c.maskIodp));
        std::vector<int> types;
        for (const MessageRecord &r : records.Records()) {
            types.push_back(r.type);
            // The added type 2 record shares the time of the line's first record, and neither gets
            // a content key.
            EXPECT_EQ(r.time, records.Records()[0].time);
            EXPECT_EQ(r.key, 0);
        }
        EXPECT_EQ(types, c.types);
    }
    MessageRecords plain;
    ASSERT_TRUE(plain.RecordMessage(Line(30, test)));
    EXPECT_EQ(plain.RecordCount(), 1) << "without the rule a type 0 line is one record";
}

TEST(RefreshRecords, BadLinesRecordNothing) {
    const std::string good = Line(0, Mask(3));
    struct Case {
        const char *name;
        std::string line;
    };
    std::string badHour = good;
    // Characters 13 and 14 hold the hour, as the case names show.
    badHour.replace(13, 2, "x1");
    std::string hour24 = good;
    hour24.replace(13, 2, "24");
    std::string feb30 = good;
    // Characters 7 to 11 hold month, blank and day, so this writes 30 February.
    feb30.replace(7, 5, "02 30");
    const std::vector<Case> cases = {
        {"hour not a number", badHour},
        {"hour 24", hour24},
        {"30 February", feb30},
        {"empty line", ""},
        {"no blank after the type", good.substr(0, 23)},
        {"type not a number", good.substr(0, 22) + "1x " + good.substr(24)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecords records;
        // A line whose time or type cannot be read throws qv::ConvertError and leaves no record
        // and no message type behind.
        EXPECT_THROW(records.RecordMessage(c.line), qv::ConvertError);
        EXPECT_EQ(records.RecordCount(), 0);
        EXPECT_TRUE(records.MessageTypes().empty());
    }
}

TEST(RefreshRecords, DamagedTextLosesOnlyTheMessagesWhoseKeyNeedsIt) {
    MessageRecords records;
    const std::string mask = Line(0, Mask(3));
    const std::string head = mask.substr(0, 22);
    // Only 40 hex digits follow the type, too few for a mask to be read, so RecordMessage returns
    // false.
    EXPECT_FALSE(records.RecordMessage(head + "1 " + mask.substr(24, 40)));   // too short
    EXPECT_FALSE(records.RecordMessage(head + "18 " + std::string(63, 'g'))); // not hex
    EXPECT_EQ(records.RecordCount(), 0);
    // Neither failed line may set the mask.
    EXPECT_FALSE(records.Mask().found);

    // The time of a message without a content key does not depend on its text.
    EXPECT_TRUE(records.RecordMessage(head + "9 ZZ"));
    // A type 0 line with no text at all is still recorded under the rule, since it needs no
    // content key.
    EXPECT_TRUE(records.RecordWithType0Rule(head + "0 ", 1));
    ASSERT_EQ(records.RecordCount(), 2);
    // The types come out as 0 then 9 here, although the type 9 line was recorded first.
    EXPECT_EQ(records.MessageTypes(), (std::vector<int>{0, 9}));
}

TEST(RefreshRecords, LongTermGroupTakesTheLargestIntervalWithinTheGapLimit) {
    struct Msg {
        int second;
        sbas::MessageFields fields;
    };
    struct Case {
        const char *name;
        int maskCount;
        int gapLimit;
        std::vector<Msg> msgs;
        std::vector<std::pair<int, int>> expected; // (second, interval)
    };
    // Builds a type 25 message from two velocity code 0 halves naming satellites (a, b) and (c,
    // d); 0 names no satellite.
    const auto t25 = [](int a, int b, int c, int d) { return Type25(Half(a, b), Half(c, d)); };
    const std::vector<Case> cases = {
        {"600 s is drawn, 601 s is not but restarts the count",
         3,
         600,
         {{0, t25(1, 2, 0, 0)}, {600, t25(1, 0, 0, 0)}, {601, t25(2, 0, 0, 0)}, {900, t25(2, 0, 0, 0)}},
         {{0, 0}, {600, 600}, {601, 0}, {900, 299}}},
        {"a gap limit of 300 hides the 600 s",
         3,
         300,
         {{0, t25(1, 0, 0, 0)}, {600, t25(1, 0, 0, 0)}},
         {{0, 0}, {600, 0}}},
        {"largest over the satellites a message refreshes",
         4,
         600,
         {{0, t25(1, 0, 0, 0)}, {100, t25(2, 0, 0, 0)}, {130, t25(1, 2, 0, 0)}},
         {{0, 0}, {100, 0}, {130, 130}}},
        {"type 24 names two satellites",
         3,
         600,
         {{0, Type24(0, Half(3, 1))}, {60, t25(3, 0, 0, 0)}, {90, Type24(1, Half(1, 0, 1))}},
         {{0, 0}, {60, 60}, {90, 90}}},
        {"numbers beyond the mask name no slot, all zero makes no point",
         2,
         600,
         {{0, t25(5, 0, 0, 0)}, {10, t25(0, 0, 0, 0)}, {20, t25(5, 0, 0, 0)}},
         {{0, 0}, {20, 0}}},
        {"a time that steps back starts every satellite afresh",
         3,
         600,
         {{300, t25(1, 0, 0, 0)}, {400, t25(1, 0, 0, 0)}, {100, t25(1, 0, 0, 0)}, {160, t25(1, 0, 0, 0)}},
         {{300, 0}, {400, 100}, {100, 0}, {160, 60}}},
        {"without a mask every message that names a satellite is 0",
         0,
         600,
         {{0, t25(1, 0, 0, 0)}, {30, t25(1, 0, 0, 0)}},
         {{0, 0}, {30, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecords records;
        records.SetGapLimit(c.gapLimit);
        // Recording the mask first, at second 0, makes the satellite numbers of the later messages
        // name mask slots.
        if (c.maskCount > 0) {
            ASSERT_TRUE(records.RecordMessage(Line(0, Mask(c.maskCount))));
        }
        for (const Msg &m : c.msgs)
            ASSERT_TRUE(records.RecordMessage(Line(m.second, m.fields)));
        const IntervalSeries s = records.AnalyseIntervals(LongTermGroup);
        std::vector<std::pair<int, int>> points;
        // The first record, which is the mask at second 0 when a mask is recorded, is the origin
        // from which each point's time is turned into seconds.
        const double start = records.Records()[0].time;
        for (int i = 0; i < s.Count(); ++i)
            points.emplace_back(IntervalSeconds(start, s.times[std::size_t(i)]), s.intervals[std::size_t(i)]);
        EXPECT_EQ(points, c.expected);
    }
}
