#pragma once
// QV_LTC: the long-term corrections of every satellite of the PRN mask, charted per
// satellite as orbit corrections (X, Y, Z in metres) and clock correction (nanoseconds).
#include "modules/common/ModuleProgram.h"
#include "modules/ltc/LongTermTable.h"

#include <QString>

namespace qv::ltc {

// Left-axis limits of a chart.
struct AxisLimits {
    double minimum = 0, maximum = 0;
    friend bool operator==(const AxisLimits &, const AxisLimits &) = default;
};

// Whole-number limits around the clock corrections lo..hi (ns): trunc(lo), one lower
// unless lo > 0, and trunc(hi), one higher when hi > 0.
AxisLimits ClockAxisLimits(double lo, double hi);

class LtcModule {
public:
    // Between the passes: the mask of the run and an empty table with a slot per PRN.
    void CreateTables(const modules::PrnMask &mask, std::size_t reservedRows);
    modules::LineOutcome DecodeLine(std::string_view line);

    const modules::PrnMask &Mask() const { return mask_; }
    const LongTermTable &Table() const { return table_; }

    // Whether a PRN of the mask received an X correction in any row.
    bool HasOrbitData(int prn) const;
    // Draw one slot's chart and save it as a BMP file; throw std::runtime_error when the
    // file cannot be written.
    void PlotOrbitCorrections(const QString &title, const QString &fileName, int slot) const;
    void PlotClockCorrections(const QString &title, const QString &fileName, int slot) const;
    // Both charts of every PRN with corrections, in mask order, a console line after each
    // pair; without any, a line that says why.
    void DrawCharts(modules::Console &console) const;

    // The QV_LTC program, working on this module.
    modules::ModuleProgram Program();

private:
    modules::PrnMask mask_;
    LongTermTable table_;
};

} // namespace qv::ltc
