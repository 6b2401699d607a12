/*
 * Holds long-term corrections as rows of times with, per slot, a list of cells that each carry
 * their row number. Set appends a cell for the newest row or replaces the one already there, so
 * each list stays sorted by row with no duplicates, which lets Cell search it by halving. Slots
 * and rows without a value are never stored and read back as NaN.
 */
#include "modules/ltc/LongTermTable.h"

#include <algorithm>
#include <limits>

namespace qv::ltc {

LongTermTable::LongTermTable(int slotCount, std::size_t reservedRows)
    : slots_(size_t(std::max(slotCount, 0)))
{
    times_.reserve(reservedRows);
}

void LongTermTable::OpenRow(double x) { times_.push_back(x); }

void LongTermTable::Set(int slot, double x, double y, double z, double clock)
{
    // Slots outside 1 to SlotCount, and any Set before the first OpenRow, are ignored.
    if (slot < 1 || slot > SlotCount() || times_.empty())
        return;
    auto &cells = slots_[size_t(slot - 1)];
    const int row = RowCount() - 1;
    if (cells.empty() || cells.back().row != row)
        cells.push_back({row, x, y, z, clock});
    else
        cells.back() = {row, x, y, z, clock};
}

LongTermCell LongTermTable::Cell(int row, int slot) const
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const auto &cells = Cells(slot);
    // Relies on cells being sorted by row, which Set keeps by writing only to the newest row.
    const auto it = std::lower_bound(cells.begin(), cells.end(), row,
                                     [](const LongTermCell &c, int r) { return c.row < r; });
    if (it != cells.end() && it->row == row)
        return *it;
    return {row, nan, nan, nan, nan};
}

} // namespace qv::ltc
