#include "launchers/FormSIAnalysis.h"

TFrmSIAnalysis *FrmSIAnalysis = nullptr;

TFrmSIAnalysis::TFrmSIAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmSIAnalysis"));
    SetCaption(QStringLiteral("XPL XPE Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(367, 350);
    SetCentered(true);
}
