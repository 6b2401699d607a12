#include "launchers/FormTROPOAnalysis.h"

TFrmTROPOAnalysis *FrmTROPOAnalysis = nullptr;

TFrmTROPOAnalysis::TFrmTROPOAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmTROPOAnalysis"));
    SetCaption(QStringLiteral("Tropospheric Error Correction Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
