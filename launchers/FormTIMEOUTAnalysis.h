#pragma once
#include "platform/gui/Form.h"

class TFrmTIMEOUTAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmTIMEOUTAnalysis(QWidget *owner);
};

extern TFrmTIMEOUTAnalysis *FrmTIMEOUTAnalysis;
