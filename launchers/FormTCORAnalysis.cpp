/*
 * Builds the total-error option dialog from the shared correction dialog, keeping pointers to its
 * hidden lists TCORconfig and processTCORlist.
 */
#include "launchers/FormTCORAnalysis.h"

TFrmTCORAnalysis *FrmTCORAnalysis = nullptr;

TFrmTCORAnalysis::TFrmTCORAnalysis(QWidget *owner)
    : TCorrectionDialog(owner, QStringLiteral("FrmTCORAnalysis"),
                        QStringLiteral("Total Error Correction Analysis"), "TCORconfig", "processTCORlist"),
      TCORconfig(&ConfigList()), processTCORlist(&ProcessList()) {}
