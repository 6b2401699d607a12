#include "launchers/Warn.h"

#include "launchers/OptionDialog.h"
#include "launchers/WarningSign.h"

TWarning *Warning = nullptr;

TWarning::TWarning(QWidget *owner) : qv::Form(owner) {
    setObjectName(QStringLiteral("Warning"));
    SetCaption(QStringLiteral("Warning"));
    SetBorder(Border::Dialog);
    SetClientSize(308, 127);
    SetCentered(true);
    SetStayOnTop(true);

    Image1 = new qv::ImageBox(Client());
    qv::Place(Image1, 16, 20, 33, 37);
    Image1->SetPicture(WarningSign(33, 37));
    WarningLabel1 =
        new qv::Label(Client(), QStringLiteral("The Receiver File Location cannot be empty"), 64, 32);
    WarningOKButton1 = new qv::Button(Client(), QStringLiteral("OK"));
    qv::Place(WarningOKButton1, 116, 84, 75, 25);
    // OK ends the run as the close box does.
    WarningOKButton1->OnClick = [this](QObject *) { SetModalResult(qv::mrCancel); };
    MakeDefaultButton(*this, WarningOKButton1);
    WarningOKButton1->setFocus();

    const std::pair<QWidget *, const char *> names[] = {
        {Image1, "Image1"}, {WarningLabel1, "WarningLabel1"}, {WarningOKButton1, "WarningOKButton1"}};
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
}
