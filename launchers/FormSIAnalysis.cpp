/*
 * Lays out the XPL/XPE dialog from top to bottom (position, approach, time step, receiver file,
 * buttons), then adds the hidden lists and keeps pointers to them.
 */
#include "launchers/FormSIAnalysis.h"

TFrmSIAnalysis *FrmSIAnalysis = nullptr;

TFrmSIAnalysis::TFrmSIAnalysis(QWidget *owner)
    : TReceiverFileDialog(owner, QStringLiteral("FrmSIAnalysis"), QStringLiteral("XPL XPE Analysis"), 367,
                          350) {
    AddPositionRows(8);
    AddApproachRows(152);
    AddTimeStepRow(226);
    AddReceiverRows(262);
    AddButtons(310, 96);
    AddHiddenLists("SIconfig", "processSIlist");
    SIconfig = &ConfigList();
    processSIlist = &ProcessList();
}
