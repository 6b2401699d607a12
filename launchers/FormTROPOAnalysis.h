#pragma once
#include "platform/gui/Form.h"

class TFrmTROPOAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmTROPOAnalysis(QWidget *owner);
};

extern TFrmTROPOAnalysis *FrmTROPOAnalysis;
