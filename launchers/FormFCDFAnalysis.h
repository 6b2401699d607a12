#pragma once
#include "platform/gui/Form.h"

class TFrmFCDFAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmFCDFAnalysis(QWidget *owner);
};

extern TFrmFCDFAnalysis *FrmFCDFAnalysis;
