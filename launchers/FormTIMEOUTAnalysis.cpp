#include "launchers/FormTIMEOUTAnalysis.h"

TFrmTIMEOUTAnalysis *FrmTIMEOUTAnalysis = nullptr;

TFrmTIMEOUTAnalysis::TFrmTIMEOUTAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmTIMEOUTAnalysis"));
    SetCaption(QStringLiteral("Timeout Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
}
