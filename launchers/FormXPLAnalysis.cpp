/*
 * Stacks the protection-level dialog's rows at fixed tops in a 367 by 439 client, then exposes its
 * hidden lists.
 */
#include "launchers/FormXPLAnalysis.h"

TFrmXPLAnalysis *FrmXPLAnalysis = nullptr;

TFrmXPLAnalysis::TFrmXPLAnalysis(QWidget *owner)
    : TReceiverFileDialog(owner, QStringLiteral("FrmXPLAnalysis"), QStringLiteral("XPL Analysis"), 367, 439) {
    AddPositionRows(8);
    AddApproachRows(152);
    AddTimeStepRow(226);
    AddSourceRows(262);
    AddReceiverRows(332);
    AddButtons(396, 96);
    AddHiddenLists("XPLconfig", "processXPLlist");
    // Valid only after AddHiddenLists, which creates the lists these accessors dereference.
    XPLconfig = &ConfigList();
    processXPLlist = &ProcessList();
}
