#pragma once
// The option dialog of the ionospheric error correction run: user position, mask angle and
// time step for QV_IONO.
#include "launchers/OptionDialog.h"

class TFrmIONOAnalysis : public TCorrectionDialog {
    Q_OBJECT
  public:
    explicit TFrmIONOAnalysis(QWidget *owner);

    qv::ListBox *IONOconfig;      // carries QV_IONO.cfg
    qv::ListBox *processIONOlist; // carries process.lst
};

extern TFrmIONOAnalysis *FrmIONOAnalysis;
