#pragma once
#include "platform/gui/Form.h"

class TFrmIONOAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmIONOAnalysis(QWidget *owner);
};

extern TFrmIONOAnalysis *FrmIONOAnalysis;
