#pragma once
#include "platform/gui/Form.h"

class TIGPAnalysiswarning : public qv::Form {
    Q_OBJECT
public:
    explicit TIGPAnalysiswarning(QWidget *owner);
};

extern TIGPAnalysiswarning *IGPAnalysiswarning;
