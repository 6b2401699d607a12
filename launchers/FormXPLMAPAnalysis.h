#pragma once
// The option dialog of the protection-level map run: the data source with its receiver file
// and the time step for QV_XPL_MAP; the map's grid is fixed.
#include "launchers/OptionDialog.h"

class TFrmXPLMAPAnalysis : public TReceiverFileDialog {
    Q_OBJECT
  public:
    explicit TFrmXPLMAPAnalysis(QWidget *owner);

    qv::ListBox *XPLMAPconfig;      // carries QV_XPL_MAP.cfg
    qv::ListBox *processXPLMAPlist; // carries process.lst
};

extern TFrmXPLMAPAnalysis *FrmXPLMAPAnalysis;
