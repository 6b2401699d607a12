#pragma once
#include "platform/gui/Form.h"

class TAboutBox : public qv::Form {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner);
};

extern TAboutBox *AboutBox;
