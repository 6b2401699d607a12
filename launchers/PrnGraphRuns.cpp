// The runs whose modules of this program draw BMP graphs per satellite: UDRE and fast
// corrections, monitoring status, long-term corrections.
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

// Builds the rows of the three per-satellite graph runs. Each row's handler text is the same
// string that its TMainFrm click method below passes to RunAnalysis.
std::vector<RunRow> PrnGraphRunRows()
{
    std::vector<RunRow> t;
    RunRow udre;
    udre.handler = "BtnUDREClick";
    udre.button = "BtnUDRE";
    udre.menuItem = "UDREandFCAnalysis1";
    udre.program = "QV_UDRE";
    udre.deletePatterns = {"QV_UDRE_*.bmp"};
    udre.viewMenu = "MnuViews_UDRE";
    udre.graphBox = {875, 647};
    // The UDRE run has two file suffixes and two numbers per PRN, while the monitoring row below
    // has one suffix, an empty second one and one number.
    udre.prnGraphs = PrnGraphs{"QV_UDRE_PRN", "_1.bmp", "_2.bmp", {1, 2}};
    udre.caption = "UDRE & FC Analysis";
    udre.tickItems = {"UDREFCs1"};
    t.push_back(udre);

    RunRow monitor;
    monitor.handler = "BtnMonitorClick";
    monitor.button = "BtnMonitor";
    monitor.menuItem = "SatelliteMonitoringStatus1";
    monitor.program = "QV_MONITOR";
    monitor.deletePatterns = {"QV_MONITOR_*.bmp"};
    monitor.viewMenu = "MnuViews_Monitor";
    monitor.graphBox = {875, 647};
    monitor.prnGraphs = PrnGraphs{"QV_MONITOR_PRN", ".bmp", {}, {3}};
    // Only the monitoring run also has an all-PRN graph, and its menu item is the same one that
    // the row ticks.
    monitor.allPrn = AllPrnGraph{"QV_MONITOR_ALLPRN.bmp", "AllPRNs1"};
    monitor.caption = "Satellite Monitoring Status of all PRNs";
    monitor.tickItems = {"AllPRNs1"};
    t.push_back(monitor);

    RunRow ltc;
    ltc.handler = "BtnLTCClick";
    ltc.button = "BtnLTC";
    ltc.menuItem = "LongTermCorrectionAnalysis1";
    ltc.program = "QV_LTC";
    // This pattern has no underscore after QV_LTC, unlike the other two runs' patterns.
    ltc.deletePatterns = {"QV_LTC*.bmp"};
    ltc.viewMenu = "MnuViews_LTC";
    ltc.graphBox = {875, 647};
    ltc.prnGraphs = PrnGraphs{"QV_LTC_PRN", "_1.bmp", "_2.bmp", {4, 5}};
    ltc.caption = "Long Term Corrections";
    // This row sets no tick items, unlike the other two.
    t.push_back(ltc);
    return t;
}

} // namespace qv::runs

// Each handler passes its own method name, which must match the handler field of its row.
void TMainFrm::BtnUDREClick(QObject *) { RunAnalysis(QStringLiteral("BtnUDREClick")); }
void TMainFrm::BtnMonitorClick(QObject *) { RunAnalysis(QStringLiteral("BtnMonitorClick")); }
void TMainFrm::BtnLTCClick(QObject *) { RunAnalysis(QStringLiteral("BtnLTCClick")); }
