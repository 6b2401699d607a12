#include "launchers/FormIONOAnalysis.h"

TFrmIONOAnalysis *FrmIONOAnalysis = nullptr;

TFrmIONOAnalysis::TFrmIONOAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmIONOAnalysis"));
    SetCaption(QStringLiteral("Ionospheric Error Correction Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
