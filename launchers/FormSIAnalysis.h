#pragma once
#include "platform/gui/Form.h"

class TFrmSIAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmSIAnalysis(QWidget *owner);
};

extern TFrmSIAnalysis *FrmSIAnalysis;
