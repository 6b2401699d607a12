#pragma once
#include "platform/gui/Form.h"

class TFrmXPLMAPAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmXPLMAPAnalysis(QWidget *owner);
};

extern TFrmXPLMAPAnalysis *FrmXPLMAPAnalysis;
