/*
 * Charts the monitoring status that UDREIs give each PRN mask satellite. CreateTables must run
 * first, keeping the mask and making a UDREI table with one slot per mask PRN; DecodeUdreis then
 * feeds every line to that table with the mask's IODP. DrawCharts reads the finished table: when
 * HasUdreis finds no UDREI it only reports why, otherwise it saves one status chart per slot and
 * then one all-PRN chart, both mapping each UDREI through MonitoringStatus.
 */
#include "modules/monitor/MonitorModule.h"

#include "modules/monitor/MonitoringStatus.h"
#include "platform/chart/Chart.h"

#include <algorithm>
#include <array>

namespace qv::monitor {

namespace {

// A colour with red in the low byte, as MakeColor gives it.
QColor ToQColor(std::uint32_t c)
{
    // The low byte is read as red, the next as green and the third as blue, so 0x0000FF becomes
    // pure red.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

void MonitorModule::CreateTables(const modules::PrnMask &mask, std::size_t reservedRows)
{
    mask_ = mask;
    table_ = modules::FastCorrectionTable(mask.Count(), false, reservedRows);
}

modules::LineOutcome MonitorModule::DecodeUdreis(std::string_view line)
{
    // The mask IODP lets the table judge whether a type 0 line is usable.
    return table_.DecodeLine(line, mask_.iodp);
}

void MonitorModule::PlotMonitoringStatus(const QString &title, const QString &fileName, int slot) const
{
    chart::Chart c;
    c.SetTitle(title);
    c.SetBottomAxisTitle("Day Of Year [-]");
    c.SetLeftAxisTitle("Monitoring status");
    // One drawn line; the other two series only put the key to its values in the legend.
    chart::Series &status = c.AddSeries(chart::SeriesKind::Line, Qt::red);
    c.AddSeries(chart::SeriesKind::Line, Qt::red).title = "2 = not monitored";
    c.AddSeries(chart::SeriesKind::Line, Qt::red).title = "3 = do not use";
    status.title = "1 = monitored";
    status.breakBeyond = modules::kChartLineBreak;
    // A row without a UDREI for the slot gives status 0 and adds no point; neighbouring points are
    // still joined unless they lie farther apart than the break limit.
    for (int row = 0; row < table_.RowCount(); ++row)
        if (const int s = MonitoringStatus(table_.Udrei(row, slot)))
            status.Add(table_.Time(row), s);
    c.SetLegendVisible(true);
    // Statuses run from 1 to 3, so 0 and 4 leave a margin below and above the plotted values.
    c.SetLeftAxisLimits(0, 4);
    c.SaveBmp(fileName);
}

void MonitorModule::PlotAllPrnStatus(const QString &title, const QString &fileName) const
{
    chart::Chart c;
    QFont foot("Arial");
    foot.setItalic(true);
    foot.setPixelSize(13);
    c.SetFootText("Green = Monitored / Black = Not Monitored / Red = Do Not Use", foot);
    c.SetTitle(title);
    c.SetBottomAxisTitle("Day Of Year [-]");
    c.SetLeftAxisTitle("PRN (PRN - 80 for SBAS)");

    chart::Series &points = c.AddSeries(chart::SeriesKind::Points, Qt::black);
    // Indexed by status; entry 0 is never drawn because status 0 adds no point, and status 2 gets
    // black from the default case of StatusColor.
    const std::array<QColor, 4> colors{Qt::black, ToQColor(StatusColor(1)), ToQColor(StatusColor(2)),
                                       ToQColor(StatusColor(3))};
    const int slotCount = mask_.Count();
    std::vector<int> rows(std::size_t(slotCount) + 1);
    for (int slot = 1; slot <= slotCount; ++slot)
        rows[std::size_t(slot)] = ChartRow(mask_.Prn(slot));
    int highest = 0;
    for (int row = 0; row < table_.RowCount(); ++row) {
        const double x = table_.Time(row);
        for (int slot = 1; slot <= slotCount; ++slot) {
            if (const int s = MonitoringStatus(table_.Udrei(row, slot))) {
                points.Add(x, rows[std::size_t(slot)], colors[std::size_t(s)]);
                // Only rows that were actually plotted raise the axis top: a plotted PRN 138 (row
                // 58) gives a top of 60.
                highest = std::max(highest, rows[std::size_t(slot)]);
            }
        }
    }
    c.SetLeftAxisLimits(0, AllPrnAxisTop(highest));
    c.SaveBmp(fileName);
}

bool MonitorModule::HasUdreis() const
{
    for (int row = 0; row < table_.RowCount(); ++row)
        for (int slot = 1; slot <= mask_.Count(); ++slot)
            if (table_.Udrei(row, slot) != modules::FastCorrectionTable::kNoUdrei)
                return true;
    return false;
}

void MonitorModule::DrawCharts(modules::Console &console) const
{
    // Every chart would be empty.
    if (!HasUdreis()) {
        modules::ReportNoGraph(console, "QV_MONITOR", mask_, table_.RowCount() > 0,
                               "UDREIs (message types 2 to 6 and 24)",
                               "the messages give no UDREI for the satellites of the PRN mask");
        return;
    }
    for (int slot = 1; slot <= mask_.Count(); ++slot) {
        const int prn = mask_.Prn(slot);
        PlotMonitoringStatus("Monitoring status of PRN " + QString::number(prn),
                             QString::fromStdString("img/QV_MONITOR_PRN" + modules::Prn3(prn) + ".bmp"), slot);
        console.Line("QV_MONITOR: Plot for PRN " + std::to_string(prn) + " OK");
    }
    PlotAllPrnStatus("Monitoring status of all PRN", "img/QV_MONITOR_ALLPRN.bmp");
    console.Line("QV_MONITOR: Plot for All PRN OK");
}

modules::ModuleProgram MonitorModule::Program()
{
    modules::ModuleProgram program;
    program.name = "QV_MONITOR";
    program.createTables = [this](const modules::PrnMask &mask, std::size_t rows) { CreateTables(mask, rows); };
    program.decodeLine = [this](std::string_view line) { return DecodeUdreis(line); };
    program.drawCharts = [this](modules::Console &console) { DrawCharts(console); };
    return program;
}

} // namespace qv::monitor
