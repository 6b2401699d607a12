/*
 * Builds the three global forms declared in the header. Each pointer starts null, and each
 * constructor only names its form and lays out its controls. The wait window is a fixed, centred,
 * single-border form. The other two forms each hold one auto-sizing image control.
 */
#include "shell/WorkForms.h"

TPleaseWait *PleaseWait = nullptr;
TAddCopyright *AddCopyright = nullptr;
TImagecopy *Imagecopy = nullptr;

TPleaseWait::TPleaseWait(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("PleaseWait"));
    SetCaption(QStringLiteral("Please Wait ..."));
    SetBorder(Border::Single, false, false);
    SetCentered(true);
    // The two lines centred in 190 pixels at the left edge 10.
    Label1 = new qv::Label(Client(), QStringLiteral("Loading Results. Please Wait..."), 10, 16);
    Label2 = new qv::Label(Client(), QStringLiteral("This may take several minutes."), 10, 40);
    // Each label keeps the y it was created with but is stretched to 190 pixels from x 10, so its
    // horizontal centring spans the window: 10 + 190 leaves 4 pixels of the 204-pixel client on
    // the right.
    for (qv::Label *label : {Label1, Label2}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(10, label->y(), 190, label->height());
    }
    // 212 x 103 with its frame and title bar.
    SetClientSize(204, 76);
}

TAddCopyright::TAddCopyright(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("AddCopyright"));
    TempImage = new ImageControl(Client());
    TempImage->setObjectName(QStringLiteral("TempImage"));
    TempImage->SetAutoSize(true);
}

TImagecopy::TImagecopy(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("Imagecopy"));
    TempImage1 = new ImageControl(Client());
    TempImage1->setObjectName(QStringLiteral("TempImage1"));
    TempImage1->setGeometry(0, 0, 1201, 900);
    TempImage1->SetAutoSize(true);
}
