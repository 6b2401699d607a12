/*
 * Builds the residual error correction dialog on the shared correction layout and exposes its two
 * hidden lists as VARSconfig and processVARSlist.
 */
#include "launchers/FormVARSAnalysis.h"

TFrmVARSAnalysis *FrmVARSAnalysis = nullptr;

TFrmVARSAnalysis::TFrmVARSAnalysis(QWidget *owner)
    : TCorrectionDialog(owner, QStringLiteral("FrmVARSAnalysis"),
                        QStringLiteral("Residual Error Correction Analysis"), "VARSconfig",
                        "processVARSlist"),
      VARSconfig(&ConfigList()), processVARSlist(&ProcessList()) {}
