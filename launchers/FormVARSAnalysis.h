#pragma once
#include "platform/gui/Form.h"

class TFrmVARSAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmVARSAnalysis(QWidget *owner);
};

extern TFrmVARSAnalysis *FrmVARSAnalysis;
