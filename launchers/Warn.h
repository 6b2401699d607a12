#pragma once
// The warning box of the protection-level runs: the required receiver file is missing.
// Every way of closing it gives Cancel, so the run ends as cancelled.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

class TWarning : public qv::Form {
    Q_OBJECT
  public:
    explicit TWarning(QWidget *owner);

    qv::ImageBox *Image1;
    qv::Label *WarningLabel1;
    qv::Button *WarningOKButton1;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    void FitText();
};

extern TWarning *Warning;
