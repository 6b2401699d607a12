#include "launchers/FormTCORAnalysis.h"

TFrmTCORAnalysis *FrmTCORAnalysis = nullptr;

TFrmTCORAnalysis::TFrmTCORAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmTCORAnalysis"));
    SetCaption(QStringLiteral("Total Error Correction Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
