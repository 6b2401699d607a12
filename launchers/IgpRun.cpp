// The ionospheric grid point run.
// (This file belongs to the developer of the IGP run; the engine only declares the family
// function and the handler. A row added here is bound to its button automatically.)
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

std::vector<RunRow> IgpRunRows() { return {}; }

} // namespace qv::runs

void TMainFrm::BtnIGPsClick(QObject *) { RunAnalysis(QStringLiteral("BtnIGPsClick")); }
