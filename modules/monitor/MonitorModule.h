#pragma once
// QV_MONITOR: the monitoring status that the UDREIs of the fast-correction messages give
// every satellite of the PRN mask, charted per satellite and for all of them together.
#include "modules/common/FastCorrections.h"
#include "modules/common/ModuleProgram.h"

#include <QString>

namespace qv::monitor {

class MonitorModule {
public:
    // Between the passes: the mask of the run and an empty UDREI table, a slot per PRN.
    void CreateTables(const modules::PrnMask &mask, std::size_t reservedRows);
    // Decodes the UDREIs of one line with the fast-correction rules (types 2 to 5, 6, 24
    // and usable type 0), leaving the fast corrections aside.
    modules::LineOutcome DecodeUdreis(std::string_view line);

    const modules::PrnMask &Mask() const { return mask_; }
    const modules::FastCorrectionTable &Table() const { return table_; }

    // Draw a chart and save it as a BMP file; throw std::runtime_error when the file
    // cannot be written.
    void PlotMonitoringStatus(const QString &title, const QString &fileName, int slot) const;
    void PlotAllPrnStatus(const QString &title, const QString &fileName) const;
    // Whether any row gives a slot of the mask a UDREI.
    bool HasUdreis() const;
    // The chart of every PRN of the mask, then the all-PRN chart, a console line after each;
    // when no UDREI came for the mask (or no mask), no chart but a line that says why.
    void DrawCharts(modules::Console &console) const;

    // The QV_MONITOR program, working on this module.
    modules::ModuleProgram Program();

private:
    modules::PrnMask mask_;
    modules::FastCorrectionTable table_;
};

} // namespace qv::monitor
