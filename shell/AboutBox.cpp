#include "shell/AboutBox.h"

#include <QPainter>
#include <QShortcut>

TAboutBox *AboutBox = nullptr;

namespace {

const char *const kCredits[] = {
    "Quorvel v2.0 - SBAS message analysis toolkit",
    "",
    "The Quorvel developers",
    "  Main program, graph viewer and analysis launchers",
    "  Image converter Pixmorph",
    "",
    "Analysis modules",
    "  QV_LTC, QV_MT_Refresh, QV_UDRE, QV_MONITOR: the Quorvel developers",
    "  QV_MT_Distrib, QV_MT_GAP, QV_MT_IGP, QV_FCDF, QV_TIMEOUT, QV_IONO, QV_TROPO, QV_VARS, "
    "QV_TCOR, QV_XPL, QV_SI, QV_XPL_MAP: the analysis module developers",
    "",
    "The message gap and ionosphere analysis modules were developed with MATLAB.",
};

// The program's logo on a transparent ground: an orbit around the globe and the name,
// together centred in the picture, so that it stands over the centred texts below it.
QPixmap Logo()
{
    QPixmap logo(195, 24);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    const QString name = QStringLiteral("QUORVEL");
    const qreal nameWidth = p.fontMetrics().boundingRect(name).width();
    const qreal left = (logo.width() - (36 + nameWidth)) / 2;
    p.setPen(QPen(QColor(20, 60, 140), 1.5));
    p.setBrush(QColor(40, 110, 210));
    p.drawEllipse(QRectF(left + 8, 5, 14, 14));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(left + 2, 9, 26, 6));
    p.drawText(QRectF(left + 36, 0, logo.width() - left - 36, 24), Qt::AlignLeft | Qt::AlignVCenter, name);
    return logo;
}

} // namespace

TAboutBox::TAboutBox(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    SetCaption(QStringLiteral("About Quorvel v2.0"));
    SetBorder(Border::Dialog);
    SetClientSize(350, 437);
    SetCentered(true);

    // A lowered outer and a raised inner bevel: one etched frame.
    Panel1 = new QFrame(Client());
    Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    qv::Place(Panel1, 10, 8, 330, 385);

    ProgramIcon = new qv::ImageBox(Panel1);
    qv::Place(ProgramIcon, 75, 16, 195, 24);
    ProgramIcon->SetStretch(true);
    ProgramIcon->SetPicture(Logo());
    ProductName = new qv::Label(Panel1, QStringLiteral("Quorvel"), 140, 56);
    Version = new qv::Label(Panel1, QStringLiteral("Version 2.0"), 139, 72);
    Copyright = new qv::Label(Panel1, QStringLiteral("Copyright (c) The Quorvel developers"), 115, 96);
    // The logo and the texts stand on the panel's centre line, as the OK button below it
    // does in the box, whatever the width of the font the texts are shown in.
    for (QWidget *control : std::initializer_list<QWidget *>{ProgramIcon, ProductName, Version, Copyright})
        control->move((Panel1->width() - control->width()) / 2, control->y());

    Memo1 = new qv::Memo(Panel1);
    qv::Place(Memo1, 15, 135, 300, 234);
    QStringList credits;
    for (const char *line : kCredits)
        credits.append(QString::fromUtf8(line));
    Memo1->Lines().SetText(credits.join(QStringLiteral("\r\n")));
    Memo1->moveCursor(QTextCursor::Start);

    OKButton = new qv::Button(Client(), QStringLiteral("OK"));
    qv::Place(OKButton, 138, 404, 75, 25);
    // On the centre line of the box, which is the panel's.
    OKButton->move((Client()->width() - OKButton->width()) / 2, OKButton->y());
    OKButton->OnClick = [this](QObject *) { SetModalResult(qv::mrOk); };
    // The default button: Enter anywhere in the box presses it.
    OKButton->setDefault(true);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, OKButton, &QPushButton::click);
    OKButton->setFocus();

    const std::pair<QWidget *, const char *> names[] = {
        {Panel1, "Panel1"},   {ProgramIcon, "ProgramIcon"}, {ProductName, "ProductName"}, {Version, "Version"},
        {Copyright, "Copyright"}, {Memo1, "Memo1"},          {OKButton, "OKButton"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
}
