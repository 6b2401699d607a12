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
    auto refreshGraph = [](const char *kind) { return QStringLiteral("QV_MT_Refresh_%1.bmp").arg(QLatin1String(kind)); };
    for (const char *kind : {"00", "01", "07", "09", "10", "12", "17", "18", "26", "FC", "SC", "UD"})
        refresh.fixedGraphs << refreshGraph(kind);
    // Most GEOs send no type 0: the first graph is the first the module drew, in the order
    // of the View menu, under the caption its item gives it.
    const struct {
        const char *kind, *caption, *item;
    } shown[] = {
        {"00", "MT0 Refresh Rate", "MT01"},
        {"01", "MT1 Refresh Rate", "MT11"},
        {"07", "MT7 Refresh Rate", "MT71"},
        {"09", "MT9 Refresh Rate", "MT91"},
        {"10", "MT10 Refresh Rate", "MT101"},
        {"12", "MT12 Refresh Rate", "MT121"},
        {"17", "MT17 Refresh Rate", "MT171"},
        {"18", "MT18 Refresh Rate", "MT181"},
        {"26", "MT26 Refresh Rate", "MT261"},
        {"UD", "UDREI  Refresh Rate", "UDREi1"},
        {"FC", "Fast Correction  Refresh Rate", "FC1"},
        {"SC", "Long Term Correction Refresh Rate", "LT1"},
    };
    for (const auto &g : shown)
        refresh.firstGraphChoices.push_back({refreshGraph(g.kind), QLatin1String(g.caption), QLatin1String(g.item)});
    // Ticked when none of them exists.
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
