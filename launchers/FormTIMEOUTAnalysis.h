#pragma once
// Never shown: holds the hidden list through which the run writes process.lst.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

class TFrmTIMEOUTAnalysis : public qv::Form {
    Q_OBJECT
public:
    explicit TFrmTIMEOUTAnalysis(QWidget *owner);
    qv::ListBox *processTIMEOUTlist;
};

extern TFrmTIMEOUTAnalysis *FrmTIMEOUTAnalysis;
