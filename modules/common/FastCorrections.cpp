/*
 * Decodes fast-correction message lines into a table that grows by one row per message. DecodeLine
 * reads a line's time and type. OpenRow then appends a row of empty cells, and Fill writes the
 * UDREIs, plus the 12-bit corrections when kept, into the slots that FastCorrectionBlockOf assigns
 * to that message. The cells sit in flat vectors indexed row × slots + slot − 1.
 */
#include "modules/common/FastCorrections.h"

#include <algorithm>

namespace qv::modules {

namespace {

constexpr int kBlockSlots = 13;       // slots of a type 2 to 5 block
constexpr int kType6Udreis = 51;      // UDREIs a type 6 message holds
constexpr int kType24Corrections = 6; // fast corrections a type 24 message holds
constexpr std::size_t kMostReservedRows = 200000; // two days of one message a second

} // namespace

bool OpensFastCorrectionRow(int type)
{
    return (type >= 2 && type <= 6) || type == 24;
}

FastCorrectionBlock FastCorrectionBlockOf(int type, int maskCount)
{
    FastCorrectionBlock block;
    if (type >= 2 && type <= 5) {
        const int b = type - 2;
        block.firstSlot = kBlockSlots * b + 1;
        // Example: type 4 with a mask of 30 gives b = 2, first slot 27 and count clamp(30 − 26, 0,
        // 13) = 4. Type 5 with the same mask gives clamp(−9) = 0 and serves no slot.
        block.count = std::clamp(maskCount - kBlockSlots * b, 0, kBlockSlots);
        block.prcFirstBit = 19;
        block.udreiFirstBit = 175;
    } else if (type == 6) {
        // prcFirstBit stays 0, so Fill writes no corrections for type 6.
        block.count = std::clamp(maskCount, 0, kType6Udreis);
        block.udreiFirstBit = 23;
    } else if (type == 24) {
        // Type 24 serves the block after the last full one; with 13, 26 or 39 slots
        // every block is full and it serves none.
        const int m = maskCount;
        // Examples: a mask of 30 gives offset 26 and slots 27–30. A mask of 20 gives 7 slots from
        // 14, cut to 6 below. A mask of 45 gives 6 slots from 40.
        int offset = 0, count = 0;
        if (m <= 12)
            count = std::max(m, 0);
        else if (m == 13 || m == 26 || m == 39)
            count = 0;
        else if (m <= 25)
            offset = 13, count = m - 13;
        else if (m <= 38)
            offset = 26, count = m - 26;
        else
            offset = 39, count = m - 39;
        block.firstSlot = offset + 1;
        block.count = std::min(count, kType24Corrections);
        block.prcFirstBit = 15;
        block.udreiFirstBit = 87;
    }
    return block;
}

FastCorrectionTable::FastCorrectionTable(int slotCount, bool withCorrections, std::size_t reservedRows)
    : slots_(slotCount), withCorrections_(withCorrections)
{
    // Beyond two days of messages the rows are added as they come instead.
    reservedRows = std::min(reservedRows, kMostReservedRows);
    times_.reserve(reservedRows);
    // Both cell vectors hold one entry per slot per row, so their reservation is the row count
    // times slotCount.
    udreis_.reserve(reservedRows * std::size_t(slotCount));
    if (withCorrections_)
        prcs_.reserve(reservedRows * std::size_t(slotCount));
}

void FastCorrectionTable::OpenRow(double time)
{
    times_.push_back(time);
    // New cells start as kNoUdrei (99) and kNoPrc, so slots that the row's message does not serve
    // read as empty; Prc then gives NaN.
    udreis_.resize(udreis_.size() + std::size_t(slots_), std::int8_t(kNoUdrei));
    if (withCorrections_)
        prcs_.resize(prcs_.size() + std::size_t(slots_), kNoPrc);
}

void FastCorrectionTable::Fill(int type, const MessageBits &bits)
{
    const FastCorrectionBlock block = FastCorrectionBlockOf(type, slots_);
    // Fill always writes into the newest row, so OpenRow must be called before it for each
    // message.
    const int row = RowCount() - 1;
    for (int i = 0; i < block.count; ++i) {
        const std::size_t cell = Cell(row, block.firstSlot + i);
        // UDREI i takes the 4 bits at udreiFirstBit + 4i. For type 2, slot 4 (i = 3) reads bits
        // 187–190.
        udreis_[cell] = std::int8_t(bits.Unsigned(block.udreiFirstBit + 4 * i, 4));
        if (withCorrections_ && block.prcFirstBit != 0)
            prcs_[cell] = std::int16_t(bits.Signed(block.prcFirstBit + 12 * i, 12));
    }
}

LineOutcome FastCorrectionTable::DecodeLine(std::string_view line, int maskIodp)
{
    // The time is read before the type is checked, so a bad time stamp throws even on a line that
    // would open no row.
    const MessageTime time = GetMessageTime(line);
    int type = GetMessageType(line);
    // Type 0 gets past this check and is judged by its content below.
    if (type != 0 && !OpensFastCorrectionRow(type))
        return LineOutcome::NoRow;
    MessageBits bits;
    // Only row-opening types and type 0 reach this point, so only they can be counted as damaged.
    if (!bits.FromHex(GetMessageHex(line)))
        return LineOutcome::Damaged;
    if (type == 0) {
        if (IsUnusableMT0(bits, maskIodp))
            return LineOutcome::NoRow;
        // A usable type 0 message is filled as type 2, serving slots 1 to 13.
        type = 2;
    }
    OpenRow(time.DayOfYearTime());
    Fill(type, bits);
    return LineOutcome::Row;
}

} // namespace qv::modules
