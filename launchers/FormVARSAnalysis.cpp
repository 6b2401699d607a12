#include "launchers/FormVARSAnalysis.h"

TFrmVARSAnalysis *FrmVARSAnalysis = nullptr;

TFrmVARSAnalysis::TFrmVARSAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmVARSAnalysis"));
    SetCaption(QStringLiteral("Residual Error Correction Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
