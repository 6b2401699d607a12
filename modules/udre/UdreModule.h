#pragma once
// QV_UDRE: the fast corrections (PRC) and UDREIs of every message of types 2 to 6 and 24
// (and of usable type 0 messages) per PRN mask slot, the distribution of the UDREIs, and
// two charts per monitored satellite in img: "QV_UDRE_PRN###_1.bmp" (fast corrections and
// UDRE over time) and "QV_UDRE_PRN###_2.bmp" (distribution of the UDREIs).
#include "modules/common/FastCorrections.h"
#include "modules/common/ModuleProgram.h"
#include "platform/chart/Chart.h"

#include <QString>

#include <vector>

namespace qv::udre {

// The UDRE in metres that a UDREI stands for on the chart: the standard values for 0 to
// 13, 0 for 14 (not monitored) and -1 for 15 (do not use).
double UdreMetres(int udrei);

class UdreRun {
public:
    void CreateTables(const modules::PrnMask &mask, std::size_t reservedRows);
    modules::LineOutcome DecodeFastCorrections(std::string_view line);
    void BuildUdreiHistogram();
    bool IsMonitored(int prn) const;

    // The charts of one slot, and the same charts saved as BMP files.
    chart::Chart PrcUdreChart(const QString &title, int slot) const;
    chart::Chart UdreiHistogramChart(const QString &title, int slot) const;
    void PlotPrcUdre(const QString &title, const QString &fileName, int slot) const;
    void PlotUdreiHistogram(const QString &title, const QString &fileName, int slot) const;
    // Both charts of every monitored satellite, each followed by its console line; without
    // any, a line that says why.
    void DrawCharts(modules::Console &console) const;

    const modules::PrnMask &Mask() const { return mask_; }
    const modules::FastCorrectionTable &Table() const { return table_; }
    // Rows whose UDREI for the slot is the value (0 to 15).
    int HistogramCount(int udrei, int slot) const { return histogram_[std::size_t((slot - 1) * 16 + udrei)]; }

private:
    modules::PrnMask mask_;
    modules::FastCorrectionTable table_;
    std::vector<int> histogram_; // 16 counts per slot
};

// The module program around a run.
modules::ModuleProgram MakeUdreProgram(UdreRun &run);

} // namespace qv::udre
