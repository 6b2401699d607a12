/*
 * Builds the FCDF form, a dialog-bordered window that is never shown and only owns the hidden
 * processFCDFlist, through which the fast-correction run writes process.lst.
 */
#include "launchers/FormFCDFAnalysis.h"

TFrmFCDFAnalysis *FrmFCDFAnalysis = nullptr;

TFrmFCDFAnalysis::TFrmFCDFAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmFCDFAnalysis"));
    SetCaption(QStringLiteral("FCDF Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
    processFCDFlist = new qv::ListBox(Client());
    processFCDFlist->setObjectName(QStringLiteral("processFCDFlist"));
    qv::Place(processFCDFlist, 8, 8, 17, 17);
    processFCDFlist->hide();
}
