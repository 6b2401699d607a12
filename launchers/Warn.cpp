#include "launchers/Warn.h"

#include "launchers/OptionDialog.h"
#include "launchers/WarningSign.h"

#include <QEvent>
#include <algorithm>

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
    // OK ends the run as the close box does.
    WarningOKButton1->OnClick = [this](QObject *) { SetModalResult(qv::mrCancel); };
    MakeDefaultButton(*this, WarningOKButton1);
    WarningOKButton1->setFocus();
    FitText();

    const std::pair<QWidget *, const char *> names[] = {
        {Image1, "Image1"}, {WarningLabel1, "WarningLabel1"}, {WarningOKButton1, "WarningOKButton1"}};
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
}

void TWarning::FitText() {
    // The label is as wide as its text in the font in use; the box widens from 308 to keep
    // the sign's margin of 16 on the right of the text too, and grows below a tall text,
    // with OK centred under it.
    const QFontMetrics metrics = WarningLabel1->fontMetrics();
    WarningLabel1->adjustSize();
    const QSize text(std::max(WarningLabel1->width(), metrics.horizontalAdvance(WarningLabel1->text())),
                     std::max(WarningLabel1->height(), metrics.height()));
    WarningLabel1->resize(text);
    const int margin = 16;
    const int width = std::max(308, WarningLabel1->x() + text.width() + margin);
    const int buttonTop = std::max(84, WarningLabel1->y() + text.height() + margin);
    SetClientSize(width, buttonTop + 25 + 18);
    qv::Place(WarningOKButton1, (width - 75) / 2, buttonTop, 75, 25);
}

void TWarning::changeEvent(QEvent *event) {
    qv::Form::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitText();
}
