/*
 * Builds the ionospheric option dialog from the shared correction dialog, which names its hidden
 * lists IONOconfig and processIONOlist; both pointers refer to those lists.
 */
#include "launchers/FormIONOAnalysis.h"

TFrmIONOAnalysis *FrmIONOAnalysis = nullptr;

TFrmIONOAnalysis::TFrmIONOAnalysis(QWidget *owner)
    : TCorrectionDialog(owner, QStringLiteral("FrmIONOAnalysis"),
                        QStringLiteral("Ionospheric Error Correction Analysis"), "IONOconfig",
                        "processIONOlist"),
      IONOconfig(&ConfigList()), processIONOlist(&ProcessList()) {}
