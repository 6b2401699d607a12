// Update intervals of single message types and of the UDREI and fast-correction groups,
// computed from records given directly (time, type, content key).
#include "modules/refresh/Graphics1.h"
#include "modules/refresh/MessageRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace qv::refresh;

namespace {

constexpr double Day0 = 45413.0; // 1 May 2024, 00:00:00 as a date-time value

double At(int seconds) {
    return Day0 + seconds / 86400.0;
}

struct Msg {
    int second, type, key;
};

MessageRecords Make(const std::vector<Msg> &msgs) {
    MessageRecords records;
    for (const Msg &m : msgs)
        records.Add({At(m.second), m.type, m.key});
    return records;
}

// The series as (second of the point's time, interval) pairs.
std::vector<std::pair<int, int>> Points(const IntervalSeries &s) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < s.Count(); ++i)
        out.emplace_back(IntervalSeconds(Day0, s.times[size_t(i)]), s.intervals[size_t(i)]);
    return out;
}

using P = std::vector<std::pair<int, int>>;

} // namespace

TEST(RefreshIntervals, AbsoluteDifferenceInWholeSeconds) {
    EXPECT_EQ(IntervalSeconds(At(10), At(130)), 120);
    EXPECT_EQ(IntervalSeconds(At(130), At(10)), 120);
    EXPECT_EQ(IntervalSeconds(At(7), At(7)), 0);
    // A day later, across a date boundary.
    EXPECT_EQ(IntervalSeconds(At(86399), At(86401)), 2);
}

// Two valid time stamps may lie up to a century apart (a single damaged year digit does
// it): the interval is the true number of seconds, beyond 32 bits too, in every analysis.
TEST(RefreshIntervals, LongGapsGiveTheTrueSeconds) {
    using qv::modules::MessageTime;
    const struct {
        MessageTime from, to;
        std::int64_t seconds;
    } cases[] = {
        {{2068, 1, 19, 3, 14, 7}, {2000, 1, 1, 0, 0, 0}, 2147483647},
        {{2000, 1, 1, 0, 0, 0}, {2068, 1, 19, 3, 14, 8}, 2147483648},
        {{2000, 1, 1, 0, 0, 0}, {2099, 12, 31, 23, 59, 59}, 3155759999},
        {{2099, 12, 31, 23, 59, 59}, {2000, 1, 1, 0, 0, 0}, 3155759999},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IntervalSeconds(c.from.DateTime(), c.to.DateTime()), c.seconds) << c.seconds;

    // Type 9 and fast corrections of block 0 once a minute; the third message's year reads
    // 99 instead of 24. The way back from it is a step back in time, which no interval spans.
    MessageRecords records;
    for (const MessageTime &t : {MessageTime{2024, 5, 1, 10, 0, 0}, MessageTime{2024, 5, 1, 10, 1, 0},
                                 MessageTime{2099, 5, 1, 10, 2, 0}, MessageTime{2024, 5, 1, 10, 3, 0}}) {
        records.Add({t.DateTime(), 9, 0});
        records.Add({t.DateTime(), 2, 0});
    }
    const std::vector<std::int64_t> there = {60, 2366755260};
    EXPECT_EQ(records.AnalyseIntervals(9).intervals, there);
    // The block's first update, and its first after the step back, make 0.
    const std::vector<std::int64_t> group = {0, 60, 2366755260, 0};
    EXPECT_EQ(records.AnalyseIntervals(UdreiGroup).intervals, group);
    EXPECT_EQ(records.AnalyseIntervals(FastCorrectionGroup).intervals, group);
}

TEST(RefreshIntervals, SingleTypeFollowsEachContentKeyOnItsOwn) {
    struct Case {
        const char *name;
        int type;
        std::vector<Msg> msgs;
        P expected;
    };
    const std::vector<Case> cases = {
        {"single message makes no point", 9, {{0, 9, 0}}, {}},
        {"every message a new key makes no point", 18, {{0, 18, 0}, {60, 18, 1}, {120, 18, 2}}, {}},
        {"bands alternating every 60 s give 120 s per band",
         18,
         {{0, 18, 0}, {60, 18, 1}, {120, 18, 0}, {180, 18, 1}, {240, 18, 0}},
         {{120, 120}, {180, 120}, {240, 120}}},
        {"a record stamped before the one it follows measures nothing across the step back",
         1,
         {{3600, 1, 2}, {3480, 1, 2}, {3720, 1, 2}},
         {{3720, 240}}},
        {"same content at the same time gives 0", 26, {{50, 26, 304}, {50, 26, 304}}, {{50, 0}}},
        {"other types are not looked at",
         7,
         {{0, 7, 3}, {10, 2, 0}, {30, 7, 3}, {31, 1, 0}, {200, 7, 3}},
         {{30, 30}, {200, 170}}},
        {"type without records gives an empty series", 12, {{0, 7, 3}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Points(Make(c.msgs).AnalyseIntervals(c.type)), c.expected);
    }
}

// The mask's key is its IODP, an issue number that wraps: when IODP 0 comes back after
// IODP 1, its first mask must not measure the interval across IODP 1's era. Other keys
// that return, such as type 18's bands above, still do.
TEST(RefreshIntervals, MaskIodpReturningAfterAnotherStartsAfresh) {
    // Three eras of masks, 60 s apart within an era.
    const auto masks = [](std::vector<int> iodps) {
        std::vector<Msg> msgs;
        int second = 0;
        for (const int iodp : iodps)
            for (int i = 0; i < 3; ++i, second += 60)
                msgs.push_back({second, 1, iodp});
        return Points(Make(msgs).AnalyseIntervals(1));
    };
    const P everyIssueNew = masks({0, 1, 2});
    EXPECT_EQ(everyIssueNew, (P{{60, 60}, {120, 60}, {240, 60}, {300, 60}, {420, 60}, {480, 60}}));
    EXPECT_EQ(masks({0, 1, 0}), everyIssueNew);
}

TEST(RefreshIntervals, UdreiGroupCountsType6AsUpdateOfEveryBlockSeen) {
    // Type 6 first: no block has been updated, so its point is 0 and it starts no block.
    const MessageRecords records = Make({
        {0, 6, 0},
        {2, 2, 0},       // block 0, first update
        {4, 3, 0},       // block 1, first update
        {9, 6, 0},       // blocks 0 and 1: max(7, 5)
        {12, 2, 0},      // block 0: since the type 6
        {13, 24, 30000}, // type 24 with block ID 1: block 1, since the type 6
        {14, 9, 0},      // no part in the groups
        {20, 4, 0},      // block 2, first update
        {21, 24, 40102}, // block 2 by type 24: since the type 4
    });
    EXPECT_EQ(Points(records.AnalyseIntervals(UdreiGroup)),
              (P{{0, 0}, {2, 0}, {4, 0}, {9, 7}, {12, 3}, {13, 4}, {20, 0}, {21, 1}}));
    // The fast-correction group ignores type 6 altogether.
    EXPECT_EQ(Points(records.AnalyseIntervals(FastCorrectionGroup)),
              (P{{2, 0}, {4, 0}, {12, 10}, {13, 9}, {20, 0}, {21, 1}}));
}

// A recording that holds an hour twice (15:00 to 15:40, then 15:00 again): after the step
// back every analysis starts afresh, as at the first record, instead of measuring the
// 2,250 s between 15:37:30 and 15:00 that never passed.
TEST(RefreshIntervals, NoIntervalAcrossATimeThatStepsBack) {
    const MessageRecords records = Make({
        {2100, 18, 0}, {2102, 2, 0}, {2250, 18, 0}, {2252, 2, 0}, {2253, 6, 0}, // up to 15:37:33
        {0, 18, 0},    {2, 2, 0},    {3, 6, 0},     {300, 18, 0}, {302, 2, 0},  // 15:00 again
    });
    EXPECT_EQ(Points(records.AnalyseIntervals(18)), (P{{2250, 150}, {300, 300}}));
    EXPECT_EQ(Points(records.AnalyseIntervals(UdreiGroup)),
              (P{{2102, 0}, {2252, 150}, {2253, 1}, {2, 0}, {3, 1}, {302, 299}}));
    EXPECT_EQ(Points(records.AnalyseIntervals(FastCorrectionGroup)), (P{{2102, 0}, {2252, 150}, {2, 0}, {302, 300}}));
}

TEST(RefreshIntervals, EmptyTableGivesEmptySeries) {
    const MessageRecords records;
    for (int code : {0, 1, UdreiGroup, FastCorrectionGroup, LongTermGroup})
        EXPECT_EQ(records.AnalyseIntervals(code).Count(), 0) << code;
}

TEST(RefreshIntervals, TypeListStaysAscendingWithoutRepeats) {
    const MessageRecords records =
        Make({{0, 25, 0}, {1, 2, 0}, {2, 63, 0}, {3, 0, 0}, {4, 2, 0}, {5, 18, 0}, {6, 0, 0}});
    EXPECT_EQ(records.MessageTypes(), (std::vector<int>{0, 2, 18, 25, 63}));
}

TEST(RefreshIntervals, LimitsOfTheAnalysedTypesAndGroups) {
    const std::vector<std::pair<int, int>> table = {{0, 6},
                                                    {1, 120},
                                                    {7, 120},
                                                    {9, 120},
                                                    {10, 120},
                                                    {28, 120},
                                                    {12, 300},
                                                    {17, 300},
                                                    {18, 300},
                                                    {26, 300},
                                                    {27, 300},
                                                    {UdreiGroup, 6},
                                                    {LongTermGroup, 120},
                                                    {FastCorrectionGroup, FastCorrectionLimitMarker}};
    for (const auto &[code, limit] : table) {
        EXPECT_EQ(IntervalLimit(code), limit) << code;
        if (code < UdreiGroup) {
            EXPECT_TRUE(IsAnalysedType(code)) << code;
        }
    }
    for (int type : {2, 3, 4, 5, 6, 11, 24, 25, 63})
        EXPECT_FALSE(IsAnalysedType(type)) << type;
}

TEST(RefreshIntervals, FastCorrectionLimitFollowsEachType7Indicator) {
    const MessageRecords records = Make({{0, 7, 0}, {5, 2, 0}, {60, 7, 9}, {120, 7, 15}});
    const IntervalSeries limits = records.FastCorrectionLimits();
    EXPECT_EQ(Points(limits), (P{{0, 60}, {60, 15}, {120, 6}}));

    const std::vector<int> expected = {60, 60, 51, 45, 45, 39, 33, 27, 21, 15, 15, 9, 9, 9, 6, 6};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(MaxFastCorrectionInterval(i), expected[size_t(i)]) << i;

    EXPECT_EQ(Make({{0, 2, 0}, {6, 2, 0}}).FastCorrectionLimits().Count(), 0)
        << "no type 7 means no limit line";
}

TEST(RefreshIntervals, ChartXIsTheDayOfYearWithoutTheYear) {
    struct Case {
        qv::modules::MessageTime time;
        double x;
    };
    const std::vector<Case> cases = {
        {{2024, 1, 1, 0, 0, 0}, 1.0},
        {{2024, 12, 31, 12, 0, 0}, 366.5}, // leap year
        {{2025, 1, 1, 6, 0, 0}, 1.25},     // a period across New Year starts again at 1
        {{2023, 3, 1, 23, 59, 59}, 60 + 86399 / 86400.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ChartX(c.time.DateTime()), c.x, 1e-9) << c.time.year << "-" << c.time.month;
}
