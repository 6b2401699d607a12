// The runs whose modules draw a fixed set of graphs under fixed names: message-type
// distribution, refresh rate and message loss.
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

std::vector<RunRow> FixedGraphRunRows()
{
    std::vector<RunRow> t;

    // The distribution module's graph carries wide margins: the run cuts them off and
    // stretches the rest to the graph box.
    RunRow dist;
    dist.handler = "MnuMTDistributionClick";
    dist.button = "BtnMTDistrib";
    dist.menuItem = "MnuMTDistribution";
    dist.program = "QV_MT_Distrib";
    dist.deleteFiles = {"hist_mt.png", "hist_mt.png.bmp"};
    dist.guardedDelete = true;
    dist.crop = GraphCrop{"hist_mt.png.bmp", QMargins(80, 5, 1, 119), QSize(1201, 900)};
    dist.viewMenu = "MnuViews_Dist";
    dist.graphBox = {1201, 900};
    dist.fixedGraphs = {"hist_mt.png.bmp"};
    dist.untickAfterWait = "FittoWindowDist";
    dist.firstGraph = "hist_mt.png.bmp";
    dist.caption = "Message Type Distribution";
    dist.deleteFilesAtEnd = {"hist_mt.png"};
    t.push_back(dist);

    RunRow refresh;
    refresh.handler = "BtnMTRefreshClick";
    refresh.button = "BtnMTRefresh";
    refresh.menuItem = "MTRefreshRate1";
    refresh.program = "QV_MT_Refresh";
    refresh.deletePatterns = {"QV_MT_Refresh_*.bmp"};
    refresh.viewMenu = "MnuViews_Refresh";
    refresh.graphBox = {875, 647};
    for (const char *graph : {"00", "01", "07", "09", "10", "12", "17", "18", "26", "FC", "SC", "UD"})
        refresh.fixedGraphs << QStringLiteral("QV_MT_Refresh_%1.bmp").arg(QLatin1String(graph));
    refresh.firstGraph = "QV_MT_Refresh_00.bmp";
    refresh.caption = "MT0 Refresh Rate";
    refresh.tickItems = {"MT01"};
    t.push_back(refresh);

    RunRow gaps;
    gaps.handler = "BtnMsgGapsClick";
    gaps.button = "BtnMsgGaps";
    gaps.menuItem = "MTGaps1";
    gaps.program = "QV_MT_GAP";
    gaps.deleteFiles = {"QV_MT_GAP_1.bmp", "QV_MT_GAP_2.bmp"};
    gaps.guardedDelete = true;
    gaps.viewMenu = "MnuViews_Gap";
    gaps.graphBox = {1024, 768};
    gaps.fixedGraphs = {"QV_MT_GAP_1.bmp", "QV_MT_GAP_2.bmp"};
    gaps.firstGraph = "QV_MT_GAP_1.bmp";
    gaps.caption = "Message Gap Analysis";
    gaps.tickItems = {"FullGraph1"};
    t.push_back(gaps);
    return t;
}

} // namespace qv::runs

void TMainFrm::MnuMTDistributionClick(QObject *) { RunAnalysis(QStringLiteral("MnuMTDistributionClick")); }
void TMainFrm::BtnMTRefreshClick(QObject *) { RunAnalysis(QStringLiteral("BtnMTRefreshClick")); }
void TMainFrm::BtnMsgGapsClick(QObject *) { RunAnalysis(QStringLiteral("BtnMsgGapsClick")); }
