#pragma once
// The About box: the program's logo, name, version, copyright line and credits, shown
// modally from the Help menu and closed with OK.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"
#include "platform/gui/Memo.h"

#include <QFrame>

class TAboutBox : public qv::Form {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner);

    QFrame *Panel1;
    qv::ImageBox *ProgramIcon;
    qv::Label *ProductName;
    qv::Label *Version;
    qv::Label *Copyright;
    qv::Memo *Memo1;
    qv::Button *OKButton;
};

extern TAboutBox *AboutBox;
