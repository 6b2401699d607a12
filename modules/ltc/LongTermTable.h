#pragma once
// The long-term correction table of a QV_LTC run: one row per decoded type 24 or 25
// message, and per mask slot the X, Y, Z and clock corrections that the row's message
// gave for it.
//
// A message names at most four satellites, so most cells of a row hold no value. The
// table therefore keeps, per slot, only the rows that gave that slot a value, in row
// order; a cell not kept is "no value" (NaN). This holds a day of messages in a few
// megabytes, and the charts of one slot walk only that slot's values.
#include <cstddef>
#include <vector>

namespace qv::ltc {

// The corrections one row gives a slot: metres for X, Y and Z, seconds for the clock.
struct LongTermCell {
    int row = -1;
    double x = 0, y = 0, z = 0, clock = 0;
};

class LongTermTable {
public:
    // reservedRows rows are reserved in advance; more are added when needed.
    explicit LongTermTable(int slotCount = 0, std::size_t reservedRows = 0);

    int SlotCount() const { return int(slots_.size()); }
    int RowCount() const { return int(times_.size()); }

    // Opens a new row (every cell no value) at day-of-year time x.
    void OpenRow(double x);
    // Fills a slot (1-based) of the newest row; a second fill of the same slot in the
    // same row replaces the first. Slots outside 1..SlotCount are ignored.
    void Set(int slot, double x, double y, double z, double clock);

    // Day-of-year time of a row (0-based).
    double Time(int row) const { return times_[size_t(row)]; }
    // The rows that gave a slot (1-based) values, in row order.
    const std::vector<LongTermCell> &Cells(int slot) const { return slots_[size_t(slot - 1)]; }
    // The cell of one row and slot; a NaN cell when the row gave the slot nothing.
    LongTermCell Cell(int row, int slot) const;

private:
    std::vector<double> times_;
    std::vector<std::vector<LongTermCell>> slots_;
};

} // namespace qv::ltc
