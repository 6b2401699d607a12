/*
 * Builds the time-out form, a dialog-bordered window that is never shown and only owns
 * processTIMEOUTlist, the hidden list through which the fast-correction time-out run writes
 * process.lst.
 */
#include "launchers/FormTIMEOUTAnalysis.h"

TFrmTIMEOUTAnalysis *FrmTIMEOUTAnalysis = nullptr;

TFrmTIMEOUTAnalysis::TFrmTIMEOUTAnalysis(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmTIMEOUTAnalysis"));
    SetCaption(QStringLiteral("Timeout Analysis"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 225);
    SetCentered(true);
    processTIMEOUTlist = new qv::ListBox(Client());
    processTIMEOUTlist->setObjectName(QStringLiteral("processTIMEOUTlist"));
    qv::Place(processTIMEOUTlist, 8, 8, 17, 17);
    processTIMEOUTlist->hide();
}
