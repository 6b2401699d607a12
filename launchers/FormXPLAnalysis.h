#pragma once
// The option dialog of the protection-level run: user position, approach mode, time step,
// and the data source with its receiver file, for QV_XPL.
#include "launchers/OptionDialog.h"

class TFrmXPLAnalysis : public TReceiverFileDialog {
    Q_OBJECT
  public:
    explicit TFrmXPLAnalysis(QWidget *owner);

    qv::ListBox *XPLconfig;      // carries QV_XPL.cfg
    qv::ListBox *processXPLlist; // carries process.lst
};

extern TFrmXPLAnalysis *FrmXPLAnalysis;
