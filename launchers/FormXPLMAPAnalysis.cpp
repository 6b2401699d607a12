#include "launchers/FormXPLMAPAnalysis.h"

TFrmXPLMAPAnalysis *FrmXPLMAPAnalysis = nullptr;

TFrmXPLMAPAnalysis::TFrmXPLMAPAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmXPLMAPAnalysis"));
    SetCaption(QStringLiteral("XPL MAP Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(363, 217);
    SetCentered(true);
}
