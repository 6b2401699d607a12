#pragma once
#include "platform/gui/Form.h"

class TFrmXPLAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmXPLAnalysis(QWidget *owner);
};

extern TFrmXPLAnalysis *FrmXPLAnalysis;
