#include "launchers/IGPAnalysiswarn.h"

TIGPAnalysiswarning *IGPAnalysiswarning = nullptr;

TIGPAnalysiswarning::TIGPAnalysiswarning(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("IGPAnalysiswarning"));
    SetCaption(QStringLiteral("IGP Analysis warning"));
    SetBorder(Border::Dialog);
    SetClientSize(408, 183);
    SetCentered(true);
}
