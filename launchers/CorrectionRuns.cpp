// The correction-error runs: ionospheric, tropospheric, residual and total error.
// (This file belongs to the developer of these runs; the engine only declares the family
// function and the handlers. Rows added here are bound to their buttons automatically.)
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

std::vector<RunRow> CorrectionErrorRunRows() { return {}; }

} // namespace qv::runs

void TMainFrm::BtnIONOClick(QObject *) { RunAnalysis(QStringLiteral("BtnIONOClick")); }
void TMainFrm::BtnTROPOClick(QObject *) { RunAnalysis(QStringLiteral("BtnTROPOClick")); }
void TMainFrm::BtnVARSClick(QObject *) { RunAnalysis(QStringLiteral("BtnVARSClick")); }
void TMainFrm::BtnTCORClick(QObject *) { RunAnalysis(QStringLiteral("BtnTCORClick")); }
