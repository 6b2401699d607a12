#include "launchers/Warn.h"

#include "launchers/OptionDialog.h"

#include <QPainter>
#include <QPainterPath>

TWarning *Warning = nullptr;

namespace {

// A warning sign: a yellow triangle with a black exclamation mark.
QPixmap WarningSign() {
    QPixmap sign(33, 37);
    sign.fill(Qt::transparent);
    QPainter p(&sign);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(16.5, 4);
    triangle.lineTo(31, 32);
    triangle.lineTo(2, 32);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(255, 210, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(15, 12, 3, 11));
    p.drawEllipse(QRectF(14.5, 25, 4, 4));
    return sign;
}

} // namespace

TWarning::TWarning(QWidget *owner) : qv::Form(owner) {
    setObjectName(QStringLiteral("Warning"));
    SetCaption(QStringLiteral("Warning"));
    SetBorder(Border::Dialog);
    SetClientSize(308, 127);
    SetCentered(true);
    SetStayOnTop(true);

    Image1 = new qv::ImageBox(Client());
    qv::Place(Image1, 16, 20, 33, 37);
    Image1->SetPicture(WarningSign());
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
