#include "modules/refresh/MessageRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace qv::refresh {

namespace {

// A type 7 message holds the degradation factor indicators of 51 slots.
constexpr int Type7Indicators = 51;

// Types whose record carries a content key read from the message.
bool HasContentKey(int type) {
    return type == 1 || type == 7 || type == 18 || type == 24 || type == 25 || type == 26;
}

// The fast-correction block (0 to 3) that a type 2 to 5 or type 24 record updates; -1 for
// any other record.
int BlockOf(const MessageRecord &r) {
    if (r.type >= 2 && r.type <= 5)
        return r.type - 2;
    if (r.type == 24) {
        const int block = r.key / 10000 - 2;
        return block >= 0 && block <= 3 ? block : -1;
    }
    return -1;
}

// Calls visit(record) for every record in order, and restart() before every record at
// which the time steps back.
template <class Restart, class Visit>
void WalkRecords(const std::vector<MessageRecord> &records, const std::vector<std::size_t> &stepBacks,
                 Restart &&restart, Visit &&visit) {
    auto next = stepBacks.begin();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (next != stepBacks.end() && *next == i) {
            restart();
            ++next;
        }
        visit(records[i]);
    }
}

} // namespace

std::int64_t IntervalSeconds(double from, double to) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::int64_t(std::nearbyint(std::fabs(to - from) * 3600.0 * 24.0));
}

bool IsAnalysedType(int type) {
    switch (type) {
    case 0:
    case 1:
    case 7:
    case 9:
    case 10:
    case 28:
    case 12:
    case 17:
    case 18:
    case 26:
    case 27:
        return true;
    default:
        return false;
    }
}

int IntervalLimit(int code) {
    switch (code) {
    case 0:
    case UdreiGroup:
        return 6;
    case 1:
    case 7:
    case 9:
    case 10:
    case 28:
    case LongTermGroup:
        return 120;
    case 12:
    case 17:
    case 18:
    case 26:
    case 27:
        return 300;
    case FastCorrectionGroup:
        return FastCorrectionLimitMarker;
    default:
        return 0;
    }
}

int MaxFastCorrectionInterval(int indicator) {
    static constexpr std::array<int, 16> seconds{60, 60, 51, 45, 45, 39, 33, 27, 21, 15, 15, 9, 9, 9, 6, 6};
    return indicator >= 0 && indicator < 16 ? seconds[size_t(indicator)] : 0;
}

void MessageRecords::Reserve(std::size_t count) {
    records_.reserve(count);
}

void MessageRecords::Add(const MessageRecord &record) {
    if (!records_.empty() && record.time < records_.back().time)
        stepBacks_.push_back(records_.size());
    records_.push_back(record);
    const auto at = std::lower_bound(types_.begin(), types_.end(), record.type);
    if (at == types_.end() || *at != record.type)
        types_.insert(at, record.type);
}

bool MessageRecords::RecordMessage(std::string_view line) {
    return Record(line, std::nullopt);
}

bool MessageRecords::RecordWithType0Rule(std::string_view line, int maskIodp) {
    return Record(line, maskIodp);
}

bool MessageRecords::Record(std::string_view line, std::optional<int> type0MaskIodp) {
    const double time = modules::GetMessageTime(line).DateTime();
    const int type = modules::GetMessageType(line);
    const bool needsText = HasContentKey(type) || (type == 0 && type0MaskIodp);
    modules::MessageBits bits;
    const bool intact = needsText && bits.FromHex(modules::GetMessageHex(line));
    if (type == 0 && intact && !modules::IsUnusableMT0(bits, *type0MaskIodp))
        Add({time, 2, 0});
    if (!HasContentKey(type)) {
        Add({time, type, 0});
        return true;
    }
    if (!intact)
        return false;
    Add({time, type, ContentKey(type, bits)});
    if (type == 1 && !mask_.found)
        modules::DecodePrnMask(bits, mask_);
    return true;
}

int MessageRecords::ContentKey(int type, const modules::MessageBits &bits) const {
    const auto field = [&bits](int firstBit, int n) { return int(bits.Unsigned(firstBit, n)); };
    switch (type) {
    case 1:
        return field(225, 2);
    case 7: {
        // Only the indicators the message holds; the mask may list more PRNs.
        const int held = mask_.found ? std::min(mask_.Count(), Type7Indicators) : Type7Indicators;
        int largest = 0;
        for (int s = 0; s < held; ++s)
            largest = std::max(largest, field(23 + 4 * s, 4));
        return largest;
    }
    case 18:
        return field(19, 4);
    case 24: {
        const int p2 = field(121, 1) == 0 ? field(173, 6) : 0;
        return (field(113, 2) + 2) * 10000 + field(122, 6) * 100 + p2;
    }
    case 25: {
        const int p2 = field(15, 1) == 0 ? field(67, 6) : 0;
        const int p4 = field(121, 1) == 0 ? field(173, 6) : 0;
        return field(16, 6) * 1000000 + p2 * 10000 + field(122, 6) * 100 + p4;
    }
    case 26:
        return field(15, 4) * 100 + field(19, 4);
    default:
        return 0;
    }
}

IntervalSeries MessageRecords::AnalyseIntervals(int code) const {
    switch (code) {
    case UdreiGroup:
        return AnalyseBlocks(true);
    case FastCorrectionGroup:
        return AnalyseBlocks(false);
    case LongTermGroup:
        return AnalyseLongTerm();
    default:
        return AnalyseType(code);
    }
}

// Every content key of the type has its own sequence; the first record of a key makes
// no point. The key of a mask is its IODP, an issue number that wraps: a mask whose IODP
// comes back after another one was broadcast is a new issue and starts its sequence afresh.
IntervalSeries MessageRecords::AnalyseType(int type) const {
    IntervalSeries out;
    std::unordered_map<int, double> lastTime;
    std::optional<int> lastKey;
    const auto restart = [&] {
        lastTime.clear();
        lastKey.reset();
    };
    WalkRecords(records_, stepBacks_, restart, [&](const MessageRecord &r) {
        if (r.type != type)
            return;
        const auto [it, added] = lastTime.try_emplace(r.key, r.time);
        const bool newIssue = type == 1 && lastKey && *lastKey != r.key;
        lastKey = r.key;
        if (added || newIssue) {
            it->second = r.time;
            return;
        }
        out.times.push_back(r.time);
        out.intervals.push_back(IntervalSeconds(it->second, r.time));
        it->second = r.time;
    });
    return out;
}

// The UDREI group counts type 6 as an update of every block already seen; the
// fast-correction group leaves it out.
IntervalSeries MessageRecords::AnalyseBlocks(bool withType6) const {
    IntervalSeries out;
    std::array<std::optional<double>, 4> lastTime;
    const auto restart = [&] { lastTime.fill(std::nullopt); };
    WalkRecords(records_, stepBacks_, restart, [&](const MessageRecord &r) {
        std::int64_t value = 0;
        if (r.type == 6) {
            if (!withType6)
                return;
            for (auto &last : lastTime) {
                if (!last)
                    continue;
                value = std::max(value, IntervalSeconds(*last, r.time));
                last = r.time;
            }
        } else {
            const int block = BlockOf(r);
            if (block < 0)
                return;
            auto &last = lastTime[size_t(block)];
            if (last)
                value = IntervalSeconds(*last, r.time);
            last = r.time;
        }
        out.times.push_back(r.time);
        out.intervals.push_back(value);
    });
    return out;
}

// The point of a long-term message is the largest interval, up to the gap limit, among
// the satellites it refreshes; a longer gap (an outage) restarts the count unseen.
IntervalSeries MessageRecords::AnalyseLongTerm() const {
    IntervalSeries out;
    const int n = mask_.Count();
    std::vector<std::optional<double>> lastTime(size_t(n) + 1);
    const auto restart = [&] { std::fill(lastTime.begin(), lastTime.end(), std::nullopt); };
    WalkRecords(records_, stepBacks_, restart, [&](const MessageRecord &r) {
        std::array<int, 4> named{};
        if (r.type == 24)
            named = {r.key % 10000 / 100, r.key % 100, 0, 0};
        else if (r.type == 25)
            named = {r.key / 1000000, r.key % 1000000 / 10000, r.key % 10000 / 100, r.key % 100};
        else
            return;
        if (named == std::array<int, 4>{})
            return;
        std::int64_t value = 0;
        for (const int s : named) {
            if (s < 1 || s > n)
                continue;
            auto &last = lastTime[size_t(s)];
            if (last) {
                const std::int64_t interval = IntervalSeconds(*last, r.time);
                if (interval > value && interval <= gapLimit_)
                    value = interval;
            }
            last = r.time;
        }
        out.times.push_back(r.time);
        out.intervals.push_back(value);
    });
    return out;
}

IntervalSeries MessageRecords::FastCorrectionLimits() const {
    IntervalSeries out;
    for (const MessageRecord &r : records_) {
        if (r.type != 7)
            continue;
        out.times.push_back(r.time);
        out.intervals.push_back(MaxFastCorrectionInterval(r.key));
    }
    return out;
}

} // namespace qv::refresh
