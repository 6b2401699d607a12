// The protection-level runs: protection levels, XPL and XPE, protection-level map.
// (This file belongs to the developer of these runs; the engine only declares the family
// function and the handlers. Rows added here are bound to their buttons automatically.)
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"

namespace qv::runs {

std::vector<RunRow> ProtectionLevelRunRows() { return {}; }

} // namespace qv::runs

void TMainFrm::BtnXPLClick(QObject *) { RunAnalysis(QStringLiteral("BtnXPLClick")); }
void TMainFrm::BtnSIClick(QObject *) { RunAnalysis(QStringLiteral("BtnSIClick")); }
void TMainFrm::BtnXPLMAPClick(QObject *) { RunAnalysis(QStringLiteral("BtnXPLMAPClick")); }
