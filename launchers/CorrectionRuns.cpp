// The correction-error runs: ionospheric, tropospheric, residual and total error at a user
// position. Each asks for the position, mask angle and time step, hands them to its outside
// module through process.lst and the module's configuration file, and lists the module's
// per-satellite PNG graphs once they are converted to BMP.
#include "launchers/AnalysisRun.h"
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

namespace {

// What the four runs share; name is the module's name after "QV_".
RunRow CorrectionErrorRow(const QString &name, ModuleConfig config, int column, const QString &caption) {
    RunRow row;
    row.handler = "Btn" + name + "Click";
    row.button = "Btn" + name;
    row.writeConfig = WriteConfigFromDialog(config);
    row.deletePatterns = {"QV_" + name + "_PRN*.png", "QV_" + name + "_PRN*.png.bmp"};
    row.guardedDelete = true;
    row.program = "QV_" + name;
    row.converts = true;
    row.viewMenu = "MnuViews_" + name;
    row.graphBox = {960, 720};
    row.prnGraphs = PrnGraphs{"QV_" + name + "_PRN", ".png.bmp", {}, {column}};
    row.caption = caption;
    row.pngPatterns = {"QV_" + name + "_PRN*.png"};
    return row;
}

} // namespace

std::vector<RunRow> CorrectionErrorRunRows() {
    std::vector<RunRow> t;

    RunRow iono = CorrectionErrorRow("IONO", ModuleConfig::IONO, 7, "Ionospheric Error Corrections");
    iono.menuItem = "IonosphericErrorCorrectionAnalysis1";
    iono.dialog = OptionDialogOf(FrmIONOAnalysis, ModuleConfig::IONO);
    iono.processList = DialogProcessList(ProcessListAt::AfterDialogOk, false);
    t.push_back(iono);

    // The other three write process.lst as soon as their dialog exists, so that a cancelled
    // run has already replaced it.
    RunRow tropo = CorrectionErrorRow("TROPO", ModuleConfig::TROPO, 8, "Tropospheric Error Corrections");
    tropo.menuItem = "TroposphericErrorCorrectionAnalysis1";
    tropo.dialog = OptionDialogOf(FrmTROPOAnalysis, ModuleConfig::TROPO);
    tropo.processList = DialogProcessList(ProcessListAt::BeforeDialogShown, false);
    // The messages of the last download are analysed again.
    tropo.download = false;
    t.push_back(tropo);

    RunRow vars = CorrectionErrorRow("VARS", ModuleConfig::VARS, 9, "Residual Error Corrections");
    vars.menuItem = "ResidualErrorCorrectionAnalysis1";
    vars.dialog = OptionDialogOf(FrmVARSAnalysis, ModuleConfig::VARS);
    vars.processList = DialogProcessList(ProcessListAt::BeforeDialogShown, false);
    t.push_back(vars);

    RunRow tcor = CorrectionErrorRow("TCOR", ModuleConfig::TCOR, 10, "Total Error Corrections");
    tcor.menuItem = "TotalErrorCorrectionAnalysis1";
    tcor.dialog = OptionDialogOf(FrmTCORAnalysis, ModuleConfig::TCOR);
    tcor.processList = DialogProcessList(ProcessListAt::BeforeDialogShown, false);
    t.push_back(tcor);
    return t;
}

} // namespace qv::runs

void TMainFrm::BtnIONOClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnIONOClick"));
}
void TMainFrm::BtnTROPOClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnTROPOClick"));
}
void TMainFrm::BtnVARSClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnVARSClick"));
}
void TMainFrm::BtnTCORClick(QObject *) {
    RunAnalysis(QStringLiteral("BtnTCORClick"));
}
