#include "viewer/FormViewer.h"

TFrmViewer *FrmViewer = nullptr;

TFrmViewer::TFrmViewer(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmViewer"));
    SetCaption(QStringLiteral("Quorvel"));
    resize(800, 600);
    SetCentered(true);
}
