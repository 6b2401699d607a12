#include "launchers/FormXPLAnalysis.h"

TFrmXPLAnalysis *FrmXPLAnalysis = nullptr;

TFrmXPLAnalysis::TFrmXPLAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmXPLAnalysis"));
    SetCaption(QStringLiteral("XPL Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(367, 439);
    SetCentered(true);
}
