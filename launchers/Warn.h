#pragma once
#include "platform/gui/Form.h"

class TWarning : public qv::Form {
    Q_OBJECT
public:
    explicit TWarning(QWidget *owner);
};

extern TWarning *Warning;
