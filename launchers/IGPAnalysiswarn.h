#pragma once
// The warning of the IGP selection dialog before the monitoring-status analysis of the
// IGPs, which needs much time, memory and disk: Continue (mrIgnore) or Cancel (mrCancel).
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

class TIGPAnalysiswarning : public qv::Form {
    Q_OBJECT
public:
    explicit TIGPAnalysiswarning(QWidget *owner);
    ~TIGPAnalysiswarning() override;

    qv::ImageBox *Image1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    qv::Button *ContinueButton1;  // mrIgnore
    qv::Button *WarningOKButton1; // "Cancel", the default button: mrCancel
};

extern TIGPAnalysiswarning *IGPAnalysiswarning;
