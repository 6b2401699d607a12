#pragma once
// The option dialog of the XPL/XPE run: user position, approach mode, time step and the
// receiver file, always required, for QV_SI.
#include "launchers/OptionDialog.h"

class TFrmSIAnalysis : public TReceiverFileDialog {
    Q_OBJECT
  public:
    explicit TFrmSIAnalysis(QWidget *owner);

    qv::ListBox *SIconfig;      // carries QV_SI.cfg
    qv::ListBox *processSIlist; // carries process.lst
};

extern TFrmSIAnalysis *FrmSIAnalysis;
