#pragma once
#include "platform/gui/Form.h"

class TFrmTCORAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmTCORAnalysis(QWidget *owner);
};

extern TFrmTCORAnalysis *FrmTCORAnalysis;
