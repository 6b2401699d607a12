/*
 * UdreRun collects the fast corrections (PRC) and UDREIs of each PRN mask slot, counts how often
 * each UDREI occurs, and draws charts for the satellites that are monitored. MakeUdreProgram hands
 * its steps to the module framework. CreateTables must run first, because it sets the mask and
 * sizes the table and histogram to the mask's slot count. After that, each line goes through
 * DecodeFastCorrections, then BuildUdreiHistogram counts the decoded rows. DrawCharts reads both
 * the table and the histogram. The histogram is laid out as 16 counts per slot, and slots are
 * numbered from 1.
 */
#include "modules/udre/UdreModule.h"

#include <cmath>

namespace qv::udre {

using modules::FastCorrectionTable;

namespace {

constexpr int kNotMonitored = 14; // UDREIs from here on: not monitored, do not use

const char *const kDayOfYear = "Day Of Year [-]";

std::string PrnText(int prn) { return std::to_string(prn); }

QString ImageFile(int prn, int chart)
{
    return QString::fromStdString("img/QV_UDRE_PRN" + modules::Prn3(prn) + "_" + std::to_string(chart) + ".bmp");
}

} // namespace

double UdreMetres(int udrei)
{
    static constexpr double udre[16] = {0.75, 1.0, 1.25, 1.75, 2.25, 3.0, 3.75, 4.5,
                                        5.25, 6.0, 7.5, 15.0, 50.0, 150.0, 0.0, -1.0};
    // Masking with 15 keeps any int inside the table. For example, 17 gives index 1 (1.0 m), and
    // -1 gives index 15 (-1.0).
    return udre[udrei & 15];
}

void UdreRun::CreateTables(const modules::PrnMask &mask, std::size_t reservedRows)
{
    mask_ = mask;
    // A second call replaces the table and clears the counts, so nothing from the earlier mask
    // remains.
    table_ = FastCorrectionTable(mask.Count(), true, reservedRows);
    histogram_.assign(std::size_t(16 * mask.Count()), 0);
}

modules::LineOutcome UdreRun::DecodeFastCorrections(std::string_view line)
{
    return table_.DecodeLine(line, mask_.iodp);
}

void UdreRun::BuildUdreiHistogram()
{
    // The counts are rebuilt from zero, so calling this twice does not double them. The index is
    // (slot-1)*16+udrei: slot 2 with UDREI 5 lands at 21, which relies on UDREIs of 0 to 15.
    histogram_.assign(std::size_t(16 * mask_.Count()), 0);
    for (int row = 0; row < table_.RowCount(); ++row)
        for (int slot = 1; slot <= mask_.Count(); ++slot) {
            const int udrei = table_.Udrei(row, slot);
            if (udrei != FastCorrectionTable::kNoUdrei)
                ++histogram_[std::size_t((slot - 1) * 16 + udrei)];
        }
}

bool UdreRun::IsMonitored(int prn) const
{
    const int slot = mask_.SlotOf(prn);
    // Slot 0 is taken to mean the PRN is not in the mask, so the table is not scanned.
    if (slot == 0)
        return false;
    for (int row = 0; row < table_.RowCount(); ++row)
        if (table_.Udrei(row, slot) < kNotMonitored)
            return true;
    return false;
}

chart::Chart UdreRun::PrcUdreChart(const QString &title, int slot) const
{
    chart::Chart chart;
    chart::Series &prc = chart.AddSeries(chart::SeriesKind::Line, Qt::red);
    chart::Series &udre = chart.AddSeries(chart::SeriesKind::Line, Qt::blue);
    prc.breakBeyond = udre.breakBeyond = modules::kChartLineBreak;
    double lowest = 999, highest = -999; // the lowest follows the fast corrections only
    for (int row = 0; row < table_.RowCount(); ++row) {
        const double x = table_.Time(row);
        const double correction = table_.Prc(row, slot);
        // A NaN PRC marks a row without a correction. It gets no point and does not move the
        // range.
        if (!std::isnan(correction)) {
            prc.Add(x, correction);
            lowest = std::min(lowest, correction);
            highest = std::max(highest, correction);
        }
        const int udrei = table_.Udrei(row, slot);
        if (udrei != FastCorrectionTable::kNoUdrei) {
            // UDREI 14 is drawn at 0 m and UDREI 15 at -1 m, so neither raises the top above real
            // UDREs.
            udre.Add(x, UdreMetres(udrei));
            highest = std::max(highest, UdreMetres(udrei));
        }
    }
    // A series that received no point gets no title of its own.
    if (prc.Count() > 0)
        prc.title = "PRC";
    if (udre.Count() > 0)
        udre.title = "UDRE";
    chart.SetTitle(title);
    chart.SetBottomAxisTitle(kDayOfYear);
    chart.SetLeftAxisTitle("PRC [m] and UDRE [m]");
    chart.SetLegendVisible(true);
    // The axis starts at 0 unless some PRC is 0 or below. For example, PRCs from 2 to 5 with a
    // UDRE of 150 give an axis from 0 to 151.
    chart.SetLeftAxisLimits(lowest > 0 ? 0 : lowest, highest + 1);
    return chart;
}

chart::Chart UdreRun::UdreiHistogramChart(const QString &title, int slot) const
{
    chart::Chart chart;
    chart::Series &bars = chart.AddSeries(chart::SeriesKind::VerticalBars, Qt::red);
    // All 16 UDREI values get a bar, zero counts included, so every histogram spans the same
    // classes.
    for (int v = 0; v < 16; ++v)
        bars.Add(v, HistogramCount(v, slot));
    chart.SetTitle(title);
    chart.SetBottomAxisTitle("UDREI [-]");
    chart.SetLeftAxisTitle("Number of samples [-]");
    return chart;
}

void UdreRun::PlotPrcUdre(const QString &title, const QString &fileName, int slot) const
{
    PrcUdreChart(title, slot).SaveBmp(fileName);
}

void UdreRun::PlotUdreiHistogram(const QString &title, const QString &fileName, int slot) const
{
    UdreiHistogramChart(title, slot).SaveBmp(fileName);
}

void UdreRun::DrawCharts(modules::Console &console) const
{
    std::vector<int> monitored;
    for (int slot = 1; slot <= mask_.Count(); ++slot)
        if (IsMonitored(mask_.Prn(slot)))
            monitored.push_back(slot);
    if (monitored.empty()) {
        // The call is told whether any row was decoded at all, which separates having no data from
        // having no monitored satellite.
        modules::ReportNoGraph(console, "QV_UDRE", mask_, table_.RowCount() > 0,
                               "fast corrections or UDREIs (message types 2 to 6 and 24)",
                               "no satellite of the PRN mask is monitored (no UDREI below 14)");
        return;
    }
    // All the PRC charts come first and all the histograms after, so the console lines appear in
    // two blocks in slot order.
    for (int slot : monitored) {
        const int prn = mask_.Prn(slot);
        PlotPrcUdre(QString::fromStdString("Fast corrections for PRN " + PrnText(prn)), ImageFile(prn, 1), slot);
        console.Line("QV_UDRE: PRC plot for PRN " + PrnText(prn) + " OK");
    }
    for (int slot : monitored) {
        const int prn = mask_.Prn(slot);
        PlotUdreiHistogram(QString::fromStdString("Distribution of UDREIs for PRN " + PrnText(prn)), ImageFile(prn, 2), slot);
        console.Line("QV_UDRE: UDRE plot for PRN " + PrnText(prn) + " OK");
    }
}

modules::ModuleProgram MakeUdreProgram(UdreRun &run)
{
    modules::ModuleProgram program;
    program.name = "QV_UDRE";
    // Each step captures run by reference, so run must outlive the returned program.
    program.createTables = [&run](const modules::PrnMask &mask, std::size_t rows) { run.CreateTables(mask, rows); };
    program.decodeLine = [&run](std::string_view line) { return run.DecodeFastCorrections(line); };
    program.processData = [&run] { run.BuildUdreiHistogram(); };
    program.drawCharts = [&run](modules::Console &console) { run.DrawCharts(console); };
    return program;
}

} // namespace qv::udre
