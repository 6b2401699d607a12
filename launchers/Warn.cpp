#include "launchers/Warn.h"

TWarning *Warning = nullptr;

TWarning::TWarning(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("Warning"));
    SetCaption(QStringLiteral("Warning"));
    SetBorder(Border::Dialog);
    SetClientSize(308, 127);
    SetCentered(true);
    SetStayOnTop(true);
}
