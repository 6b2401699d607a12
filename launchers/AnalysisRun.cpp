#include "launchers/AnalysisRun.h"

#include "viewer/FormViewer.h"

namespace qv::runs {

QString PrnItemName(int prn, int column) { return QStringLiteral("N%1%2").arg(PrnText(prn)).arg(column); }

const std::vector<RunRow> &RunTable()
{
    static const std::vector<RunRow> table = [] {
        std::vector<RunRow> t;
        RunRow udre;
        udre.handler = "BtnUDREClick";
        udre.button = "BtnUDRE";
        udre.menuItem = "UDREandFCAnalysis1";
        udre.program = "QV_UDRE";
        udre.deletePatterns = {"QV_UDRE_*.bmp"};
        udre.viewMenu = "MnuViews_UDRE";
        udre.graphBox = {875, 647};
        udre.prnGraphs = PrnGraphs{"QV_UDRE_PRN", "_1.bmp", "_2.bmp", {1, 2}};
        udre.caption = "UDRE & FC Analysis";
        udre.tickItem = "UDREFCs1";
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
        monitor.allPrn = AllPrnGraph{"QV_MONITOR_ALLPRN.bmp", "AllPRNs1"};
        monitor.caption = "Satellite Monitoring Status of all PRNs";
        monitor.tickItem = "AllPRNs1";
        t.push_back(monitor);

        RunRow ltc;
        ltc.handler = "BtnLTCClick";
        ltc.button = "BtnLTC";
        ltc.menuItem = "LongTermCorrectionAnalysis1";
        ltc.program = "QV_LTC";
        ltc.deletePatterns = {"QV_LTC*.bmp"};
        ltc.viewMenu = "MnuViews_LTC";
        ltc.graphBox = {875, 647};
        ltc.prnGraphs = PrnGraphs{"QV_LTC_PRN", "_1.bmp", "_2.bmp", {4, 5}};
        ltc.caption = "Long Term Corrections";
        t.push_back(ltc);
        return t;
    }();
    return table;
}

const RunRow *FindRun(const QString &handler)
{
    for (const RunRow &row : RunTable())
        if (row.handler == handler)
            return &row;
    return nullptr;
}

namespace {

// Resets the run's own items before the listing: unticked, then hidden. A graph of all
// satellites keeps its tick while hidden.
void ResetItems(const RunRow &row, RunServices &s)
{
    if (row.allPrn)
        s.SetItemChecked(row.allPrn->item, true);
    if (!row.prnGraphs)
        return;
    for (int column : row.prnGraphs->columns)
        for (int prn : ViewerPrnList())
            s.SetItemChecked(PrnItemName(prn, column), false);
    if (row.allPrn)
        s.SetItemVisible(row.allPrn->item, false);
    for (int column : row.prnGraphs->columns)
        for (int prn : ViewerPrnList())
            s.SetItemVisible(PrnItemName(prn, column), false);
}

// Stamps every graph found and shows its items.
void ListGraphs(const RunRow &row, RunServices &s)
{
    if (row.allPrn && s.GraphExists(row.allPrn->fileName)) {
        s.StampNotice(row.allPrn->fileName);
        s.SetItemVisible(row.allPrn->item, true);
    }
    if (!row.prnGraphs)
        return;
    const PrnGraphs &g = *row.prnGraphs;
    for (int prn : ViewerPrnList()) {
        const QString ppp = PrnText(prn);
        if (!s.GraphExists(g.prefix + ppp + g.suffix))
            continue;
        s.StampNotice(g.prefix + ppp + g.suffix);
        if (!g.secondSuffix.isEmpty())
            s.StampNotice(g.prefix + ppp + g.secondSuffix);
        for (int column : g.columns)
            s.SetItemVisible(PrnItemName(prn, column), true);
    }
}

// The first graph: a fixed one, or the lowest satellite 1 to 138 whose graph exists.
std::optional<QString> FirstGraph(const RunRow &row, RunServices &s)
{
    if (row.allPrn)
        return row.allPrn->fileName;
    if (row.prnGraphs) {
        for (int prn = 1; prn <= 138; ++prn) {
            const QString name = row.prnGraphs->prefix + PrnText(prn) + row.prnGraphs->suffix;
            if (s.GraphExists(name))
                return name;
        }
    }
    return std::nullopt;
}

} // namespace

void ExecuteRun(const RunRow &row, RunServices &s)
{
    // Step 1: reset the viewer's menus, clear the error flag, check the period.
    s.HideViewerMenus();
    s.SetErrorFlag(false);
    if (!s.ValidatePeriod())
        return;

    // Step 5: the graphs of the previous run of this analysis.
    if (row.guardedDelete) {
        try {
            for (const QString &pattern : row.deletePatterns)
                s.DeleteImages(pattern);
        } catch (...) {
        }
        if (row.converts)
            s.ProcessMessages();
    } else {
        for (const QString &pattern : row.deletePatterns)
            s.DeleteImages(pattern);
    }

    // Steps 6 and 7: download the messages of the period.
    s.WriteDownloadConfig();
    if (row.download)
        s.RunDownload();
    if (s.DownloadFailed())
        return;

    // Steps 8 to 10: the module.
    s.AddStatus(QStringLiteral("Processing the Messages...."));
    s.AddStatus(QString());
    s.RunModule(row.program, row.arguments);
    if (s.ErrorFound()) {
        s.AddStatus(QStringLiteral("-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"));
        return;
    }

    // Step 11: wait window, conversion and viewer reset.
    if (row.converts)
        s.ProcessMessages();
    s.AddStatus(QStringLiteral("Plotting Graphs... Please Wait."));
    s.ShowPleaseWait();
    if (row.converts)
        s.ConvertImages();
    s.MakeMenuInvisible();

    // Step 12: the run's View menu and graph box, then its own items reset.
    s.ShowViewMenu(row.viewMenu, row.graphBox);
    ResetItems(row, s);

    // Step 13: stamp and list the graphs found.
    ListGraphs(row, s);

    // Step 14.
    s.FreePleaseWait();

    // Step 15: the first graph and the default item.
    if (auto first = FirstGraph(row, s))
        s.ShowFirstGraph(*first, row.caption);
    if (!row.tickItem.isEmpty())
        s.SetItemChecked(row.tickItem, true);

    // Step 16: the raw PNGs of a converting run.
    try {
        for (const QString &pattern : row.pngPatterns)
            s.DeleteImages(pattern);
    } catch (...) {
    }

    // Step 17.
    s.AddStatus(QString());
    s.AddStatus(QStringLiteral("-------ANALYSIS COMPLETED ------"));
    s.AddStatus(QString());
}

} // namespace qv::runs
