#pragma once
// Fast corrections and UDREIs per PRN mask slot, as messages of types 2 to 5, 6 and 24
// (and usable type 0 messages, read as type 2) broadcast them. QV_UDRE keeps both, the
// monitoring-status module only the UDREIs.
#include "modules/common/QuorvelFunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace qv::modules {

// Where the fast corrections and UDREIs of one message lie and which slots they serve.
struct FastCorrectionBlock {
    int firstSlot = 1;     // slot of the first value (1-based)
    int count = 0;         // slots served, from firstSlot on
    int prcFirstBit = 0;   // first bit of the first 12-bit fast correction; 0: none
    int udreiFirstBit = 0; // first bit of the first 4-bit UDREI
};

// Types 2, 3, 4, 5, 6 and 24 open a row; any other type does not.
bool OpensFastCorrectionRow(int type);

// The block a message of such a type serves with a mask of maskCount slots:
// - types 2 to 5: block b = type - 2, slots 13b + 1 on, at most 13;
// - type 6: the UDREIs of every slot, at most the 51 the message holds, no correction;
// - type 24: the block that a mask of this size leaves to it (none for a mask of 13, 26
//   or 39 slots: there the type 2 to 5 blocks are all full), at most 6 slots.
FastCorrectionBlock FastCorrectionBlockOf(int type, int maskCount);

// How a decoder handled one line.
enum class LineOutcome {
    NoRow,   // a type that opens no row, or an unusable type 0 message
    Row,     // a row was opened and filled
    Damaged, // a type that opens a row, but its text is too short or holds other characters
};

// Time column, UDREI per slot and, when asked for, fast correction per slot: one row per
// decoded message, in message order. Rows are added as they come, so any number of
// messages fits; the cells are stored compactly (a byte per UDREI, the 12-bit count per
// fast correction), since a day of messages for forty satellites is millions of them.
class FastCorrectionTable {
public:
    static constexpr int kNoUdrei = 99;

    FastCorrectionTable() = default;
    // Room for reservedRows rows is reserved in advance (within reason); more are added
    // when needed.
    FastCorrectionTable(int slotCount, bool withCorrections, std::size_t reservedRows = 0);

    // Decodes one message line. Throws ConvertError when the time stamp or the type of
    // the line is not a number or not a valid date or time.
    LineOutcome DecodeLine(std::string_view line, int maskIodp);

    int SlotCount() const { return slots_; }
    int RowCount() const { return int(times_.size()); }
    bool HasCorrections() const { return withCorrections_; }

    // Rows 0-based, slots 1-based.
    double Time(int row) const { return times_[std::size_t(row)]; } // day-of-year time
    int Udrei(int row, int slot) const { return udreis_[Cell(row, slot)]; }
    // Metres; NaN when the row's message gave the slot no fast correction.
    double Prc(int row, int slot) const
    {
        const std::int16_t c = prcs_[Cell(row, slot)];
        return c == kNoPrc ? std::numeric_limits<double>::quiet_NaN() : c * 0.125;
    }

    // Opens a row at a day-of-year time with every slot empty, and fills the slots of a
    // decoded message into the newest row.
    void OpenRow(double time);
    void Fill(int type, const MessageBits &bits);

private:
    static constexpr std::int16_t kNoPrc = std::numeric_limits<std::int16_t>::min();
    std::size_t Cell(int row, int slot) const { return std::size_t(row) * std::size_t(slots_) + std::size_t(slot - 1); }

    int slots_ = 0;
    bool withCorrections_ = false;
    std::vector<double> times_;
    std::vector<std::int8_t> udreis_;
    std::vector<std::int16_t> prcs_;
};

} // namespace qv::modules
