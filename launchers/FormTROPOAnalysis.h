#pragma once
// The option dialog of the tropospheric error correction run: user position, mask angle and
// time step for QV_TROPO.
#include "launchers/OptionDialog.h"

class TFrmTROPOAnalysis : public TCorrectionDialog {
    Q_OBJECT
  public:
    explicit TFrmTROPOAnalysis(QWidget *owner);

    qv::ListBox *TROPOconfig;      // carries QV_TROPO.cfg
    qv::ListBox *processTROPOlist; // carries process.lst
};

extern TFrmTROPOAnalysis *FrmTROPOAnalysis;
