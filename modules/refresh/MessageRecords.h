#pragma once
// The data core of QV_MT_Refresh: one small record per message line (its time, its
// message type and a content key saying what the message updates), the ascending list of
// the types seen, and the analysis that turns the records into update intervals for one
// message type or one correction group.
#include "modules/common/QuorvelFunctions.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::refresh {

// Analysis codes of the three groups; any other code is a message type.
constexpr int UdreiGroup = 91;
constexpr int FastCorrectionGroup = 92;
constexpr int LongTermGroup = 93;

// Gap limit of the long-term correction group when the command line gives none.
constexpr int DefaultGapLimit = 600;

struct MessageRecord {
    double time = 0; // days, as the time stamp's date-time value
    int type = 0;
    int key = 0;
};

// Update intervals in whole seconds, each at the time of the record that made it. Two
// valid time stamps may lie almost a century apart, beyond 32 bits of seconds.
struct IntervalSeries {
    std::vector<double> times;
    std::vector<std::int64_t> intervals;
    int Count() const { return int(times.size()); }
};

// Whole seconds between two date-time values, rounded half to even.
std::int64_t IntervalSeconds(double from, double to);

// Whether a message type has an update-interval chart of its own.
bool IsAnalysedType(int type);
// The interval limit in seconds of an analysed type or of the UDREI and long-term groups.
// The fast-correction group has no single limit; it gives FastCorrectionLimitMarker.
constexpr int FastCorrectionLimitMarker = -92;
int IntervalLimit(int code);

// Maximum fast-correction update interval in seconds for a degradation factor indicator
// (0 to 15); 0 for any other value.
int MaxFastCorrectionInterval(int indicator);

class MessageRecords {
  public:
    // Room for this many records is set aside; more still fit.
    void Reserve(std::size_t count);

    // Records one message line. Throws ConvertError when its time stamp or message type
    // cannot be read. False, with nothing recorded, when the line is of a type whose
    // content key is read from the message and its hexadecimal text is damaged.
    bool RecordMessage(std::string_view line);
    // As RecordMessage, but a type 0 message that is usable against the mask IODP is
    // first recorded as a type 2 message of the same time: it updates fast-correction
    // block 0 as well as counting as a type 0 message.
    bool RecordWithType0Rule(std::string_view line, int maskIodp);

    const std::vector<MessageRecord> &Records() const { return records_; }
    int RecordCount() const { return int(records_.size()); }
    // Distinct message types recorded so far, ascending.
    const std::vector<int> &MessageTypes() const { return types_; }
    // The mask of the first type 1 message recorded; empty before it.
    const modules::PrnMask &Mask() const { return mask_; }

    int GapLimit() const { return gapLimit_; }
    void SetGapLimit(int seconds) { gapLimit_ = seconds; }

    // The update intervals of one message type or group over all records. A record
    // stamped earlier than the record before it (the time steps back) starts every
    // analysis afresh, as at the first record: no interval spans a step back.
    IntervalSeries AnalyseIntervals(int code) const;
    // One point per type 7 record: its time and the maximum fast-correction update
    // interval of its largest degradation factor indicator.
    IntervalSeries FastCorrectionLimits() const;

    // Appends a record as it is; for callers that already hold time, type and key.
    void Add(const MessageRecord &record);

  private:
    bool Record(std::string_view line, std::optional<int> type0MaskIodp);
    int ContentKey(int type, const modules::MessageBits &bits) const;
    IntervalSeries AnalyseType(int type) const;
    IntervalSeries AnalyseBlocks(bool withType6) const;
    IntervalSeries AnalyseLongTerm() const;

    std::vector<MessageRecord> records_;
    std::vector<std::size_t> stepBacks_; // records stamped earlier than the record before
    std::vector<int> types_;
    modules::PrnMask mask_;
    int gapLimit_ = DefaultGapLimit;
};

} // namespace qv::refresh
