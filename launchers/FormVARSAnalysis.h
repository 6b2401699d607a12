#pragma once
// The option dialog of the residual error correction run: user position, mask angle and
// time step for QV_VARS.
#include "launchers/OptionDialog.h"

class TFrmVARSAnalysis : public TCorrectionDialog {
    Q_OBJECT
  public:
    explicit TFrmVARSAnalysis(QWidget *owner);

    qv::ListBox *VARSconfig;      // carries QV_VARS.cfg
    qv::ListBox *processVARSlist; // carries process.lst
};

extern TFrmVARSAnalysis *FrmVARSAnalysis;
