// The fast-correction runs: degradation factor and time-out. Their outside modules draw
// one PNG graph per satellite, converted to BMP before the listing; process.lst is written
// only after a successful download.
#include "launchers/AnalysisRun.h"
#include "launchers/FormFCDFAnalysis.h"
#include "launchers/FormTIMEOUTAnalysis.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

namespace {

// Builds what the two fast-correction rows share; name is the module's name after "QV_", and
// column fills the last field of the PRN graph set. Handler, button, menu item, caption and
// process.lst step are left to each caller.
RunRow FastCorrectionRow(const QString &name, int column)
{
    RunRow row;
    row.program = "QV_" + name;
    // The patterns have no "_PRN" part, so before the run every PNG and BMP whose name starts with
    // the module's name is removed, not only the per-satellite graphs.
    row.deletePatterns = {"QV_" + name + "*.png", "QV_" + name + "*.bmp"};
    row.guardedDelete = true;
    row.converts = true;
    row.viewMenu = "MnuViews_" + name;
    row.graphBox = {960, 720};
    // The listing takes the files with the prefix "QV_<name>_PRN" and the suffix ".png.bmp", the
    // BMPs that the conversion makes from the module's PNGs.
    row.prnGraphs = PrnGraphs{"QV_" + name + "_PRN", ".png.bmp", {}, {column}};
    row.pngPatterns = {"QV_" + name + "*.png"};
    return row;
}

} // namespace

std::vector<RunRow> FastCorrectionRunRows()
{
    std::vector<RunRow> t;

    RunRow fcdf = FastCorrectionRow("FCDF", 6);
    fcdf.handler = "BtnFCDFClick";
    fcdf.button = "BtnFCDF";
    fcdf.menuItem = "FastCorrectionDegradationFactorAnalysis1";
    // No dialog is shown for this run: the step only borrows the hidden list of the FCDF form, so
    // FrmFCDFAnalysis must have been created before a download ends.
    fcdf.processList = ProcessListStep{ProcessListAt::AfterDownload,
                                       [](RunContext &) -> qv::ListBox & { return *FrmFCDFAnalysis->processFCDFlist; },
                                       {}, {}};
    fcdf.caption = "Fast Corrections Degradtion Factor";
    t.push_back(fcdf);

    RunRow timeout = FastCorrectionRow("TIMEOUT", 11);
    timeout.handler = "BtnTIMEOUTClick";
    timeout.button = "BtnTIMEOUT";
    timeout.menuItem = "FastCorrectionTimeoutAnalysis1";
    // The same as the FCDF step, but through the hidden list of the time-out form, which must
    // likewise exist by then.
    timeout.processList = ProcessListStep{
        ProcessListAt::AfterDownload,
        [](RunContext &) -> qv::ListBox & { return *FrmTIMEOUTAnalysis->processTIMEOUTlist; }, {}, {}};
    timeout.caption = "Fast Corrections Timeout for PRN";
    timeout.captionAddsPrn = true;
    t.push_back(timeout);
    return t;
}

} // namespace qv::runs

// Each handler passes the same string as its row's handler field, which is how the run finds its
// row.
void TMainFrm::BtnFCDFClick(QObject *) { RunAnalysis(QStringLiteral("BtnFCDFClick")); }
void TMainFrm::BtnTIMEOUTClick(QObject *) { RunAnalysis(QStringLiteral("BtnTIMEOUTClick")); }
