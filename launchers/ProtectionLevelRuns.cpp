// The protection-level runs: protection levels (XPL), protection levels against position
// errors (XPL/XPE, with Stanford diagrams and safety indices) and the availability map.
// Each asks for its options and a receiver data file, hands them to its outside module
// through process.lst (period and receiver line) and the module's configuration file, and
// shows the module's fixed set of PNG graphs once they are converted to BMP.
#include "launchers/AnalysisRun.h"
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

namespace {

// What the three runs share; name is the module's name after "QV_".
RunRow ProtectionLevelRow(const QString &name, ModuleConfig config) {
    RunRow row;
    row.processList = DialogProcessList(ProcessListAt::AfterDialogOk, true);
    row.writeConfig = WriteConfigFromDialog(config);
    row.deletePatterns = {"QV_" + name + "*.png", "QV_" + name + "*.png.bmp"};
    row.guardedDelete = true;
    row.program = "QV_" + name;
    row.converts = true;
    row.graphBox = {960, 720};
    row.pngPatterns = {"QV_" + name + "*.png"};
    return row;
}

// Both dialogs with a data-source group open with the receiver-file row as the group says.
template <class Dialog> void ApplySourceRule(Dialog &d) {
    d.RadioGroup1Click(d.RadioGroup1);
}

} // namespace

std::vector<RunRow> ProtectionLevelRunRows() {
    std::vector<RunRow> t;

    RunRow xpl = ProtectionLevelRow("XPL", ModuleConfig::XPL);
    xpl.handler = "BtnXPLClick";
    xpl.button = "BtnXPL";
    xpl.menuItem = "XPLAnalysis1";
    // Its patterns also match the availability map's graphs, which are not its own.
    xpl.sparedPatterns = {"QV_XPL_MAP*"};
    xpl.dialog = OptionDialogOf<TFrmXPLAnalysis>(FrmXPLAnalysis, ModuleConfig::XPL, [](TFrmXPLAnalysis &d) {
        d.SetCaption(QStringLiteral("Protection Level Analysis"));
        ApplySourceRule(d);
    });
    xpl.viewMenu = "MnuViews_XPL";
    xpl.fixedGraphs = {"QV_XPL_Horizontal.png.bmp", "QV_XPL_Vertical.png.bmp", "QV_XPL_VH.png.bmp"};
    xpl.firstGraph = "QV_XPL_VH.png.bmp";
    xpl.caption = "Horizontal and Vertical Protection Levels";
    // The item of the graph shown first carries the tick, whatever the user last picked.
    xpl.tickItems = {"HorandVerProtectionLevel1"};
    t.push_back(xpl);

    RunRow si = ProtectionLevelRow("SI", ModuleConfig::SI);
    si.handler = "BtnSIClick";
    si.button = "BtnSI";
    si.menuItem = "SafetyIndexAnalysis1";
    si.dialog = OptionDialogOf(FrmSIAnalysis, ModuleConfig::SI);
    si.arguments = {"SI", "METRICS", "CDF", "PDF", "HIST", "STANFORD", "XPLXNSE"};
    si.viewMenu = "MnuViews_SI";
    si.fixedGraphs = {
        "QV_SI.png.bmp",
        "QV_SI_Horizontal.png.bmp",
        "QV_SI_Vertical.png.bmp",
        "QV_SI_METRICS_Horizontal.png.bmp",
        "QV_SI_METRICS_Vertical.png.bmp",
        "QV_SI_CDF_Horizontal.png.bmp",
        "QV_SI_CDF_Vertical.png.bmp",
        "QV_SI_PDF_Horizontal.png.bmp",
        "QV_SI_PDF_Vertical.png.bmp",
        "QV_SI_HIST_Horizontal.png.bmp",
        "QV_SI_HIST_Vertical.png.bmp",
        "QV_SI_VPL_VNSE_Time.png.bmp",
        "QV_SI_HPL_HNSE_Time.png.bmp",
        "QV_SI_Stanford_Vertical.png.bmp",
        "QV_SI_Stanford_Horizontal.png.bmp",
    };
    si.firstGraph = "QV_SI_Stanford_Horizontal.png.bmp";
    si.caption = "Horizontal Stanford Diagram";
    si.tickItems = {"HorizontalStanford1", "StanfordDiagram1"};
    t.push_back(si);

    RunRow map = ProtectionLevelRow("XPL_MAP", ModuleConfig::XPLMAP);
    map.handler = "BtnXPLMAPClick";
    map.button = "BtnXPLMAP";
    map.menuItem = "XPLMapAnalysis1";
    map.dialog = OptionDialogOf<TFrmXPLMAPAnalysis>(FrmXPLMAPAnalysis, ModuleConfig::XPLMAP,
                                                    ApplySourceRule<TFrmXPLMAPAnalysis>);
    map.viewMenu = "MnuViews_XPLMAP";
    map.fixedGraphs = {"QV_XPL_MAP_APV1.png.bmp", "QV_XPL_MAP_Vertical_Avg.png.bmp",
                       "QV_XPL_MAP_Horizontal_Avg.png.bmp"};
    map.firstGraph = "QV_XPL_MAP_APV1.png.bmp";
    map.caption = "APV1 Availability Graph";
    map.tickItems = {"APV1Availability1"};
    t.push_back(map);
    return t;
}

} // namespace qv::runs

void TMainFrm::BtnXPLClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnXPLClick"));
}
void TMainFrm::BtnSIClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnSIClick"));
}
void TMainFrm::BtnXPLMAPClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnXPLMAPClick"));
}
