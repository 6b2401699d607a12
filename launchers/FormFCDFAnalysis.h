#pragma once
// Never shown: holds the hidden list through which the run writes process.lst.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

class TFrmFCDFAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmFCDFAnalysis(QWidget *owner);
    qv::ListBox *processFCDFlist;
};

extern TFrmFCDFAnalysis *FrmFCDFAnalysis;
