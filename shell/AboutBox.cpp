#include "shell/AboutBox.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    SetCaption(QStringLiteral("About Quorvel v2.0"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 437);
    SetCentered(true);
}
