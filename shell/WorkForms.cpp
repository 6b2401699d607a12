#include "shell/WorkForms.h"

TPleaseWait *PleaseWait = nullptr;
TAddCopyright *AddCopyright = nullptr;
TImagecopy *Imagecopy = nullptr;

TPleaseWait::TPleaseWait(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("PleaseWait"));
    SetCaption(QStringLiteral("Please Wait ..."));
    SetCentered(true);
}

TAddCopyright::TAddCopyright(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("AddCopyright"));
}

TImagecopy::TImagecopy(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("Imagecopy"));
}
