/*
 * Builds the tropospheric option dialog from the shared correction dialog, which names its hidden
 * lists TROPOconfig and processTROPOlist; both pointers refer to those lists.
 */
#include "launchers/FormTROPOAnalysis.h"

TFrmTROPOAnalysis *FrmTROPOAnalysis = nullptr;

TFrmTROPOAnalysis::TFrmTROPOAnalysis(QWidget *owner)
    : TCorrectionDialog(owner, QStringLiteral("FrmTROPOAnalysis"),
                        QStringLiteral("Tropospheric Error Correction Analysis"), "TROPOconfig",
                        "processTROPOlist"),
      TROPOconfig(&ConfigList()), processTROPOlist(&ProcessList()) {}
