/*
 * Stacks the map dialog's source, receiver and time-step rows in a 363 by 217 client, then exposes
 * its hidden lists.
 */
#include "launchers/FormXPLMAPAnalysis.h"

TFrmXPLMAPAnalysis *FrmXPLMAPAnalysis = nullptr;

TFrmXPLMAPAnalysis::TFrmXPLMAPAnalysis(QWidget *owner)
    : TReceiverFileDialog(owner, QStringLiteral("FrmXPLMAPAnalysis"), QStringLiteral("XPL MAP Analysis"), 363,
                          217) {
    AddSourceRows(8);
    AddReceiverRows(78);
    AddTimeStepRow(136);
    AddButtons(178, 94);
    AddHiddenLists("XPLMAPconfig", "processXPLMAPlist");
    // Valid only after AddHiddenLists has created the lists.
    XPLMAPconfig = &ConfigList();
    processXPLMAPlist = &ProcessList();
}
