/*
 * Charts the long-term corrections of each PRN mask satellite. CreateTables must run first: it
 * keeps the mask and makes a table with one slot per mask PRN, which DecodeLine then fills line by
 * line through DecodeLongTermCorrections. DrawCharts afterwards walks the mask slots in order and,
 * for every slot whose table kept a cell, saves an orbit chart and a clock chart read from that
 * slot's cells alone.
 */
#include "modules/ltc/LtcModule.h"

#include "modules/ltc/LongTermDecoding.h"
#include "platform/chart/Chart.h"

#include <algorithm>
#include <cmath>

namespace qv::ltc {

namespace {

// The settings both charts share.
void SetUpTimeChart(chart::Chart &c, const QString &title, const QString &leftTitle)
{
    c.SetTitle(title);
    c.SetBottomAxisTitle("Day Of Year [-]");
    c.SetLeftAxisTitle(leftTitle);
    c.SetLegendVisible(true);
}

} // namespace

AxisLimits ClockAxisLimits(double lo, double hi)
{
    // Worked example: lo = -2.3 and hi = 4.7 truncate to -2 and 4, giving limits -3 and 5; lo =
    // 0.5 keeps 0 as the minimum because it lies above zero.
    const double l = std::trunc(lo), h = std::trunc(hi);
    return {lo > 0 ? l : l - 1, hi > 0 ? h + 1 : h};
}

void LtcModule::CreateTables(const modules::PrnMask &mask, std::size_t reservedRows)
{
    mask_ = mask;
    table_ = LongTermTable(mask.Count(), reservedRows);
}

modules::LineOutcome LtcModule::DecodeLine(std::string_view line)
{
    return DecodeLongTermCorrections(line, table_);
}

bool LtcModule::HasOrbitData(int prn) const
{
    const int slot = mask_.SlotOf(prn);
    // The slot test comes first because Cells indexes slot - 1; a PRN whose slot is not positive
    // counts as having no data.
    return slot > 0 && !table_.Cells(slot).empty();
}

void LtcModule::PlotOrbitCorrections(const QString &title, const QString &fileName, int slot) const
{
    chart::Chart c;
    SetUpTimeChart(c, title, "Orbit corrections [m]");
    chart::Series &xs = c.AddSeries(chart::SeriesKind::Line, Qt::red);
    chart::Series &ys = c.AddSeries(chart::SeriesKind::Line, Qt::blue);
    chart::Series &zs = c.AddSeries(chart::SeriesKind::Line, Qt::green);
    xs.title = "Xcorr";
    ys.title = "Ycorr";
    zs.title = "Zcorr";
    // Points farther apart in time than kChartLineBreak are not joined, so a pause in the messages
    // shows as a gap.
    xs.breakBeyond = ys.breakBeyond = zs.breakBeyond = modules::kChartLineBreak;
    double lo = 999, hi = -999;
    for (const LongTermCell &cell : table_.Cells(slot)) {
        const double x = table_.Time(cell.row);
        lo = std::min({lo, cell.x, cell.y, cell.z});
        hi = std::max({hi, cell.x, cell.y, cell.z});
        xs.Add(x, cell.x);
        ys.Add(x, cell.y);
        zs.Add(x, cell.z);
    }
    // One metre of margin on each side: values from -0.4 to 2.1 m give an axis from -1.4 to 3.1.
    c.SetLeftAxisLimits(lo - 1, hi + 1);
    c.SaveBmp(fileName);
}

void LtcModule::PlotClockCorrections(const QString &title, const QString &fileName, int slot) const
{
    chart::Chart c;
    SetUpTimeChart(c, title, "Clock corrections [ns]");
    c.SetLeftAxisDecimals(1);
    chart::Series &s = c.AddSeries(chart::SeriesKind::Line, Qt::red);
    s.title = "Clock Correction";
    s.breakBeyond = modules::kChartLineBreak;
    double lo = 999, hi = -999;
    for (const LongTermCell &cell : table_.Cells(slot)) {
        // The table holds seconds and the chart shows nanoseconds, so 3.2e-9 s plots as 3.2.
        const double v = cell.clock * 1e9;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        s.Add(table_.Time(cell.row), v);
    }
    const AxisLimits limits = ClockAxisLimits(lo, hi);
    c.SetLeftAxisLimits(limits.minimum, limits.maximum);
    c.SaveBmp(fileName);
}

void LtcModule::DrawCharts(modules::Console &console) const
{
    bool drawn = false;
    for (int slot = 1; slot <= mask_.Count(); ++slot) {
        const int prn = mask_.Prn(slot);
        if (!HasOrbitData(prn))
            continue;
        drawn = true;
        // Both files share a stem built from Prn3 of the PRN and are told apart by _1 (orbit) and
        // _2 (clock).
        const QString p = QString::number(prn), file = QString::fromStdString("img/QV_LTC_PRN" + modules::Prn3(prn));
        PlotOrbitCorrections("Orbit corrections for PRN " + p, file + "_1.bmp", slot);
        PlotClockCorrections("Clock corrections for PRN " + p, file + "_2.bmp", slot);
        console.Line("QV_LTC: Long term corrections plots for PRN " + std::to_string(prn) + " created");
    }
    // Reached only when no mask slot kept a cell; whether any row was opened at all is passed
    // along with the two reasons.
    if (!drawn)
        modules::ReportNoGraph(console, "QV_LTC", mask_, table_.RowCount() > 0,
                               "long-term corrections (message types 24 and 25)",
                               "the long-term corrections name no satellite of the PRN mask");
}

modules::ModuleProgram LtcModule::Program()
{
    modules::ModuleProgram program;
    program.name = "QV_LTC";
    program.printFailureMessage = true;
    // Each lambda captures this, so the module must outlive every use of the returned program.
    program.createTables = [this](const modules::PrnMask &mask, std::size_t rows) { CreateTables(mask, rows); };
    program.decodeLine = [this](std::string_view line) { return DecodeLine(line); };
    program.drawCharts = [this](modules::Console &console) { DrawCharts(console); };
    return program;
}

} // namespace qv::ltc
