#include "launchers/FormFCDFAnalysis.h"

TFrmFCDFAnalysis *FrmFCDFAnalysis = nullptr;

TFrmFCDFAnalysis::TFrmFCDFAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmFCDFAnalysis"));
    SetCaption(QStringLiteral("FCDF Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
