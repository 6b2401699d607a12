// The sample broadcast read back as a module reads it: fixed columns, the message bits
// decoded with the test's own bit reader, the schedule checked against the message rates
// that the refresh analysis draws as its limits.
#include "standins/broadcast/BroadcastArchive.h"
#include "tests/broadcast/BitReader.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using namespace qv::broadcast;
using namespace qv::sbas::testing;

namespace {

// One parsed message line. time is seconds since the Unix epoch in UTC, and hex is the 64-digit
// message text.
struct Line {
    int prn = 0;
    Seconds time = 0;
    int type = -1;
    std::string hex;
};

// The string must be non-empty and contain digits only, so std::stoi later never sees a sign, a
// blank or an empty field.
bool Digits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Columns: PRN 1-3, YY 5-6, MM 8-9, DD 11-12, hh 14-15, mm 17-18, ss 20-21, the type from
// column 23 up to a blank, then 64 upper-case hex digits.
std::optional<Line> ParseLine(std::string_view s) {
    // 24 characters are the fixed columns with a one-digit type and its blank.
    if (s.size() < 24)
        return std::nullopt;
    // Zero-based positions of the blanks that follow PRN, YY, MM, DD, hh, mm and ss.
    for (std::size_t blank : {3, 6, 9, 12, 15, 18, 21})
        if (s[blank] != ' ')
            return std::nullopt;
    auto field = [&](std::size_t at, std::size_t n) { return s.substr(at, n); };
    for (std::size_t at : {4, 7, 10, 13, 16, 19})
        if (!Digits(field(at, 2)))
            return std::nullopt;
    if (!Digits(field(0, 3)))
        return std::nullopt;
    // The type has one or two digits, so its blank must be at index 23 or 24, and a three-digit
    // type is rejected.
    const std::size_t blank = s.find(' ', 22);
    if (blank == std::string_view::npos || blank > 24 || !Digits(s.substr(22, blank - 22)))
        return std::nullopt;
    const std::string_view hex = s.substr(blank + 1);
    if (hex.size() != 64 || hex.find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t n) { return std::stoi(std::string(s.substr(at, n))); };
    // Two-digit years are taken as 2000 + YY. A date such as Feb 30 yields an invalid QDateTime
    // and the line is refused.
    const QDateTime stamp(QDate(2000 + number(4, 2), number(7, 2), number(10, 2)),
                          QTime(number(13, 2), number(16, 2), number(19, 2)), Qt::UTC);
    if (!stamp.isValid())
        return std::nullopt;
    return Line{number(0, 3), stamp.toSecsSinceEpoch(), number(22, blank - 22), std::string(hex)};
}

std::string ReadFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a file, which must each end with CR LF.
std::vector<Line> ReadMessageFile(const std::filesystem::path &path) {
    const std::string text = ReadFile(path);
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // A bare LF before the next CR LF means a line ended without its CR.
        if (end == std::string::npos || text.substr(at, end - at).find('\n') != std::string::npos) {
            ADD_FAILURE() << path << ": a line not ended by CR LF at byte " << at;
            break;
        }
        const auto line = ParseLine(std::string_view(text).substr(at, end - at));
        if (!line) {
            ADD_FAILURE() << path << ": bad line \"" << text.substr(at, end - at) << "\"";
            // Parsing stops at the first bad line, so only that line is reported.
            break;
        }
        lines.push_back(*line);
        at = end + 2;
    }
    return lines;
}

Seconds Utc(int year, int month, int day, int hour) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch();
}

// The broadcast's messages from t0 for n seconds as a module would see them.
std::vector<Line> Broadcast(const GeoBroadcast &b, Seconds t0, Seconds n) {
    std::vector<Line> lines;
    // Lost seconds produce no line. LineAt must return a parseable line for every other second,
    // since the optional is dereferenced unchecked.
    for (Seconds t = t0; t < t0 + n; ++t)
        if (!b.IsLost(t))
            lines.push_back(*ParseLine(b.LineAt(t)));
    return lines;
}

TEST(BroadcastArchive, OneFilePerGeoAndHourWithALineEverySecondButThePlannedLosses) {
    QTemporaryDir dir;
    ArchiveRequest request;
    request.archive = dir.path().toStdString() + "/archive";
    request.seed = 7;
    request.firstHour = Utc(2024, 12, 31, 22); // across New Year of a leap year
    request.hours = 3;
    // Five GEOs times three hours gives 15 files.
    EXPECT_EQ(WriteArchive(request).written, 15);

    // Dec 31 of the leap year 2024 is day 366, and the following hour starts a new year directory
    // at day 001.
    const std::pair<Seconds, std::string> hours[] = {
        {Utc(2024, 12, 31, 22), "y2024/d366/h22.ems"},
        {Utc(2024, 12, 31, 23), "y2024/d366/h23.ems"},
        {Utc(2025, 1, 1, 0), "y2025/d001/h00.ems"},
    };
    for (int geo : kGeoPrns) {
        const GeoBroadcast model(geo, 7);
        for (const auto &[start, name] : hours) {
            const std::filesystem::path path = request.archive + "/PRN" + std::to_string(geo) + "/" + name;
            SCOPED_TRACE(path.string());
            ASSERT_TRUE(std::filesystem::exists(path));
            const std::vector<Line> lines = ReadMessageFile(path);
            std::size_t next = 0;
            int lost = 0, longestOutage = 0, outage = 0;
            // Walks every second of the hour. next advances only when a line's time equals the
            // current second, so a line out of order or outside the hour leaves next short of the
            // line count and fails the check after the loop.
            for (Seconds t = start; t < start + 3600; ++t) {
                if (next < lines.size() && lines[next].time == t) {
                    const Line &line = lines[next++];
                    EXPECT_FALSE(model.IsLost(t)) << t;
                    EXPECT_EQ(line.prn, geo);
                    const BitReader bits(line.hex);
                    EXPECT_EQ(bits.U(9, 6), line.type) << line.hex;
                    EXPECT_EQ(bits.U(227, 24), ReferenceParity(bits)) << line.hex;
                    EXPECT_EQ(bits.U(251, 6), 0);
                    // The 24-bit preamble starts at GPS seconds divisible by 3 (GPS - UTC = 18 s).
                    static constexpr int preambles[3] = {0x53, 0x9A, 0xC6};
                    // Unix and GPS epochs both start at midnight and a day is a multiple of 3
                    // seconds. So (Unix seconds + 18) % 3 gives the GPS second's position in the
                    // preamble cycle.
                    EXPECT_EQ(bits.U(1, 8), preambles[(t + 18) % 3]);
                    outage = 0;
                } else {
                    EXPECT_TRUE(model.IsLost(t)) << "second " << t - start << " missing";
                    ++lost;
                    // outage counts consecutive missing seconds and is reset by each received
                    // line.
                    longestOutage = std::max(longestOutage, ++outage);
                }
            }
            EXPECT_EQ(next, lines.size()) << "lines out of order or outside the hour";
            EXPECT_LT(lost, 100);
            EXPECT_LE(longestOutage, 60);
        }
    }
}

// Per hour, as scheduled: the fast-correction blocks every 6 s, type 6 every 12 s, the
// mask and its companions every minute, the ionosphere twice in 300 s, network time,
// almanacs and the service message every 300 s.
const std::map<int, int> kPerHour = {
    {2, 600}, {3, 600}, {4, 300}, {24, 300}, {6, 300}, {25, 480}, {26, 456}, {18, 96},  {1, 60},
    {7, 60},  {9, 60},  {10, 60}, {28, 60},  {12, 12}, {17, 12},  {27, 12},  {63, 132},
};

TEST(BroadcastSchedule, EveryTypeAtItsRateButForTheLostSeconds) {
    for (int geo : {120, 131}) {
        SCOPED_TRACE(geo);
        const GeoBroadcast model(geo, 11);
        const Seconds start = Utc(2024, 5, 2, 7);
        std::map<int, int> sent, lostOfType;
        for (Seconds t = start; t < start + 3600; ++t)
            (model.IsLost(t) ? lostOfType : sent)[qv::sbas::MessageTypeOf(model.MessageAt(t))]++;
        std::map<int, int> expected = kPerHour;
        if (geo == kTestModeGeo) {
            // Test mode: block 1 goes out as type 0, and an all-zero type 0 in every 300 s in
            // place of a null message.
            expected[0] = 600 + 12;
            expected.erase(2);
            expected[63] -= 12;
        }
        std::map<int, int> seen;
        for (const auto &[type, count] : sent)
            seen[type] = count + lostOfType[type];
        EXPECT_EQ(seen, expected);
        int lost = 0;
        for (const auto &[type, count] : lostOfType)
            lost += count;
        EXPECT_GT(lost, 0) << "an hour of this seed plans losses";
    }
}

// Consecutive updates of each content must come no further apart than its limit, unless
// a lost second lies between them.
TEST(BroadcastSchedule, EveryContentRefreshedWithinItsLimit) {
    for (int geo : kGeoPrns) {
        SCOPED_TRACE(geo);
        const GeoBroadcast model(geo, 3);
        const Seconds start = Utc(2024, 2, 28, 22), span = 3 * 3600;
        const std::vector<Line> lines = Broadcast(model, start, span);
        // This is a prefix sum. lostBefore[i] − lostBefore[j] is the number of lost seconds in
        // [start + j, start + i).
        std::vector<int> lostBefore(span + 1, 0); // lost seconds in [start, start + i)
        for (Seconds i = 0; i < span; ++i)
            lostBefore[i + 1] = lostBefore[i] + model.IsLost(start + i);

        std::map<std::string, Seconds> last;
        std::map<std::string, int> limitOf;
        int checked = 0;
        auto update = [&](const std::string &key, Seconds t, int limit) {
            auto at = last.find(key);
            // The gap is checked only when no second was lost strictly between the previous update
            // and this one. For a previous update at offset 10 and t at offset 17, that compares
            // lostBefore[17] with lostBefore[11], covering seconds 11..16.
            if (at != last.end() && lostBefore[t - start] == lostBefore[at->second - start + 1]) {
                EXPECT_LE(t - at->second, limit) << key << " at " << t - start;
                ++checked;
            }
            // last is updated in every case, so the next gap is measured from this message.
            last[key] = t;
            limitOf[key] = limit;
        };
        int maskCount = 0;
        std::map<int, int> velocityCodes;
        for (const Line &line : lines) {
            const BitReader m(line.hex);
            const Seconds t = line.time;
            switch (line.type) {
            case 0:
                // A type 0 that is neither the all-zero message nor the pattern is test-mode block
                // 0.
                if (line.hex.substr(3, 53) != std::string(53, '0') &&
                    line.hex.substr(5, 51) != std::string(51, 'A'))
                    update("fast corrections block 0", t, 6);
                break;
            case 2:
            case 3:
            case 4:
                update("fast corrections block " + std::to_string(line.type - 2), t, 6);
                break;
            case 24:
                update("fast corrections block " + std::to_string(m.U(113, 2)), t, 6);
                update("long-term slot " + std::to_string(m.U(122, 6)), t, 120);
                update("long-term slot " + std::to_string(m.U(173, 6)), t, 120);
                break;
            case 25:
                // The two halves sit at offsets 0 and 106. Bit 15+o is the velocity code, and
                // satellite a's slot number is at 16+o. Satellite b, at 67+o, exists only with
                // code 0.
                for (int o : {0, 106}) {
                    ++velocityCodes[int(m.U(15 + o, 1))];
                    update("long-term slot " + std::to_string(m.U(16 + o, 6)), t, 120);
                    if (m.U(15 + o, 1) == 0)
                        update("long-term slot " + std::to_string(m.U(67 + o, 6)), t, 120);
                }
                break;
            case 18:
                update("IGP mask band " + std::to_string(m.U(19, 4)), t, 300);
                break;
            case 26:
                update("ionosphere band " + std::to_string(m.U(15, 4)) + " block " +
                           std::to_string(m.U(19, 4)),
                       t, 300);
                break;
            case 1:
                // Counts the set PRN bits at 15..224, which is the number of mask slots; the last
                // mask seen wins. The fallthrough also records the mask as a "type 1" update with
                // a 120 s limit.
                maskCount = 0;
                for (int b = 15; b <= 224; ++b)
                    maskCount += int(m.U(b, 1));
                [[fallthrough]];
            case 7:
            case 9:
            case 10:
            case 28:
                update("type " + std::to_string(line.type), t, 120);
                break;
            case 12:
            case 17:
            case 27:
                update("type " + std::to_string(line.type), t, 300);
                break;
            default:
                break;
            }
        }
        // Every slot of the mask gets its long-term corrections, every block its fast ones.
        for (int slot = 1; slot <= maskCount; ++slot)
            EXPECT_TRUE(last.count("long-term slot " + std::to_string(slot))) << slot;
        for (int block = 0; block < 3; ++block)
            EXPECT_TRUE(last.count("fast corrections block " + std::to_string(block)));
        // Only blocks 0-2 exist, so no message may claim a fourth block.
        EXPECT_EQ(last.count("fast corrections block 3"), 0u);
        EXPECT_GE(maskCount, 29);
        EXPECT_GT(velocityCodes[0], 0);
        EXPECT_GT(velocityCodes[1], 0);
        // The test requires enough real gap checks that it cannot pass on an almost empty
        // broadcast.
        EXPECT_GT(checked, 3000);
    }
}

TEST(BroadcastDynamics, ADayHoldsIntegrityEventsMaskAndEphemerisChangesAndSlowCorrections) {
    const GeoBroadcast model(124, 5);
    const std::vector<Line> lines = Broadcast(model, Utc(2024, 3, 10, 0), 86400);
    std::map<int, int> udreis;              // UDREI -> messages
    std::set<std::vector<long long>> masks; // (IODP, set PRNs...)
    std::map<int, std::set<long long>> iodes;
    std::map<int, std::pair<long long, bool>> lastCorrection; // value, monitored
    int steps = 0, smallSteps = 0;
    std::vector<long long> maskIodps;
    int iodpMismatches = 0;
    for (const Line &line : lines) {
        const BitReader m(line.hex);
        switch (line.type) {
        case 1: {
            // mask[0] is the IODP (bits 225-226), followed by the set PRN numbers (bit b stands
            // for PRN b − 14).
            std::vector<long long> mask{m.U(225, 2)};
            for (int b = 15; b <= 224; ++b)
                if (m.U(b, 1))
                    mask.push_back(b - 14);
            masks.insert(mask);
            // Records the sequence of IODPs that the masks go through, with one entry per change.
            if (maskIodps.empty() || maskIodps.back() != mask[0])
                maskIodps.push_back(mask[0]);
            break;
        }
        case 6:
            for (int i = 0; i < 31; ++i)
                ++udreis[int(m.U(23 + 4 * i, 4))];
            break;
        case 2:
            // A new mask goes out before the corrections switch to it: a receiver always
            // holds the mask of the IODP it reads (the last or the one before).
            if (!maskIodps.empty())
                iodpMismatches += m.U(17, 2) != maskIodps.back() &&
                                  (maskIodps.size() < 2 || m.U(17, 2) != maskIodps[maskIodps.size() - 2]);
            for (int i = 0; i < 13; ++i) {
                const long long c = m.S(19 + 12 * i, 12);
                // UDREI 14 (not monitored) and 15 (do not use) make a correction unusable, so a
                // step is counted only between two consecutive monitored values.
                const bool monitored = m.U(175 + 4 * i, 4) < 14;
                if (monitored && lastCorrection.count(i) && lastCorrection[i].second) {
                    ++steps;
                    // A limit of 4 units being 0.5 m makes one unit 0.125 m.
                    smallSteps += std::abs(c - lastCorrection[i].first) <= 4; // 0.5 m in 6 s
                }
                lastCorrection[i] = {c, monitored};
            }
            break;
        case 25:
            // Only code-0 first halves are read: the slot at bits 16-21 and that satellite's IODE
            // at bits 22-29.
            if (m.U(15, 1) == 0)
                iodes[int(m.U(16, 6))].insert(m.U(22, 8));
            break;
        default:
            break;
        }
    }
    // Monitored most of the time, not monitored while out of view, now and then do not use.
    int monitored = 0;
    for (int u = 0; u < 14; ++u)
        monitored += udreis[u];
    EXPECT_GT(monitored, udreis[14]);
    EXPECT_GT(udreis[14], 0);
    EXPECT_GT(udreis[15], 0);
    // Do-not-use must stay below 5% of the monitored messages.
    EXPECT_LT(udreis[15], monitored / 20);
    // Two masks in a day, each with its own IODP, the second one adding a slot at the end.
    ASSERT_GE(masks.size(), 2u);
    std::set<long long> iodps;
    for (const auto &mask : masks)
        iodps.insert(mask[0]);
    // Distinct masks must each carry their own IODP.
    EXPECT_EQ(iodps.size(), masks.size());
    EXPECT_EQ(iodpMismatches, 0);
    // A new ephemeris (IODE) every two hours or so, for every slot held all day.
    for (int slot = 1; slot <= 31; ++slot)
        EXPECT_GE(iodes[slot].size(), 10u) << "slot " << slot;
    EXPECT_GT(steps, 10000);
    EXPECT_GT(smallSteps, steps * 97 / 100);
}

TEST(BroadcastArchive, HoursComeOutTheSameWhateverThePeriodAndOnlyMissingFilesAreFilled) {
    QTemporaryDir dir;
    ArchiveRequest whole;
    whole.archive = dir.path().toStdString() + "/whole";
    whole.seed = 42;
    whole.firstHour = Utc(2024, 7, 1, 10);
    whole.hours = 3;
    whole.geoPrns = {122};
    WriteArchive(whole);

    ArchiveRequest single = whole;
    single.archive = dir.path().toStdString() + "/single";
    single.firstHour = Utc(2024, 7, 1, 11);
    single.hours = 1;
    WriteArchive(single);
    const std::string hour = "/PRN122/y2024/d183/h11.ems";
    // The hour made alone must match the same hour inside a three-hour run, so an hour's content
    // depends on the seed and the hour, not on where the run starts. July 1, 2024 is day 183 of
    // the leap year.
    EXPECT_EQ(ReadFile(single.archive + hour), ReadFile(whole.archive + hour));

    ArchiveRequest other = single;
    other.seed = 43;
    other.archive = dir.path().toStdString() + "/other";
    WriteArchive(other);
    // A different seed must give a different hour.
    EXPECT_NE(ReadFile(other.archive + hour), ReadFile(single.archive + hour));

    // Filling: the file that is there stays as it is (not written anew), the missing ones are
    // written.
    struct stat before, after;
    ASSERT_EQ(::stat((single.archive + hour).c_str(), &before), 0);
    ArchiveRequest fill = whole;
    fill.archive = single.archive;
    fill.onlyMissing = true;
    const ArchiveResult result = WriteArchive(fill);
    EXPECT_EQ(result.written, 2);
    EXPECT_EQ(result.kept, 1);
    ASSERT_EQ(::stat((single.archive + hour).c_str(), &after), 0);
    // The same inode shows that the existing file was left in place, not replaced with a new one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(single.archive + hour), ReadFile(whole.archive + hour));
    EXPECT_EQ(ReadFile(single.archive + "/PRN122/y2024/d183/h12.ems"),
              ReadFile(whole.archive + "/PRN122/y2024/d183/h12.ems"));
    // A second fill finds all three files present and writes none.
    EXPECT_EQ(WriteArchive(fill).written, 0);
    // No temporary ".part" file is left behind after writing.
    EXPECT_FALSE(std::filesystem::exists(single.archive + "/PRN122/y2024/d183/h12.ems.part"));
}

TEST(BroadcastArchive, CommandLine) {
    const Seconds now = Utc(2024, 1, 1, 1) + 1234; // 01:20:34 on 1 January
    const ArchiveRequest byDefault = ParseArguments({}, now);
    EXPECT_EQ(byDefault.archive, "archive");
    EXPECT_EQ(byDefault.hours, 26);
    EXPECT_EQ(byDefault.firstHour, Utc(2023, 12, 31, 0)); // 26 hours up to 01:00
    EXPECT_EQ(byDefault.geoPrns, (std::vector<int>{120, 122, 124, 126, 131}));
    EXPECT_FALSE(byDefault.onlyMissing);

    const ArchiveRequest given =
        ParseArguments({"--archive", "a/b", "--seed", "99", "--from", "2024", "366", "23", "--hours", "2",
                        "--prn", "131", "--prn", "120", "--if-stale"},
                       now);
    EXPECT_EQ(given.archive, "a/b");
    EXPECT_EQ(given.seed, 99u);
    // --from takes a year, a day of the year and an hour: 2024 day 366 hour 23 is Dec 31, 23:00.
    EXPECT_EQ(given.firstHour, Utc(2024, 12, 31, 23));
    EXPECT_EQ(given.hours, 2);
    // Repeated --prn options keep the order in which they are given.
    EXPECT_EQ(given.geoPrns, (std::vector<int>{131, 120}));
    EXPECT_TRUE(given.onlyMissing);
    EXPECT_EQ(ParseArguments({"--hours", "3"}, now).firstHour, Utc(2023, 12, 31, 23));
    EXPECT_TRUE(ParseArguments({"--help"}, now).help);

    // Each set must be refused. They cover a day 366 in a non-leap year, a missing hour, a year
    // before 2000, a period running past 2099, zero hours, a PRN outside the GEO list, a
    // non-numeric or negative seed, a missing or empty archive, an unknown option, and a number
    // with trailing characters.
    const std::vector<std::vector<std::string>> refused = {
        {"--from", "2023", "366", "0"},
        {"--from", "2024", "1"},
        {"--from", "1999", "1", "0"},
        {"--from", "2099", "365", "23", "--hours", "2"},
        {"--hours", "0"},
        {"--prn", "121"},
        {"--seed", "x"},
        {"--seed", "-1"},
        {"--archive"},
        {"--archive", ""},
        {"--verbose"},
        {"--hours", "3x"},
    };
    for (const auto &args : refused) {
        std::string joined;
        for (const auto &a : args)
            joined += a + ' ';
        EXPECT_THROW(ParseArguments(args, now), std::invalid_argument) << joined;
    }
}

} // namespace
