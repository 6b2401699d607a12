#pragma once
// The option dialog of the total error correction run: user position, mask angle and
// time step for QV_TCOR.
#include "launchers/OptionDialog.h"

class TFrmTCORAnalysis : public TCorrectionDialog {
    Q_OBJECT
  public:
    explicit TFrmTCORAnalysis(QWidget *owner);

    qv::ListBox *TCORconfig;      // carries QV_TCOR.cfg
    qv::ListBox *processTCORlist; // carries process.lst
};

extern TFrmTCORAnalysis *FrmTCORAnalysis;
