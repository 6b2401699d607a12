/*
 * Builds the modal warning shown before the IGP monitoring-status analysis: a warning image, four
 * wrapped lines of text and two buttons whose clicks only set the modal result. Cancel is the
 * default and takes the focus at each showing, so a plain Enter cancels. The destructor clears the
 * global pointer only while it still points at this instance.
 */
#include "launchers/IGPAnalysiswarn.h"

#include "launchers/OptionDialog.h"
#include "launchers/WarningSign.h"

TIGPAnalysiswarning *IGPAnalysiswarning = nullptr;

TIGPAnalysiswarning::TIGPAnalysiswarning(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("IGPAnalysiswarning"));
    SetCaption(QStringLiteral("IGP Analysis warning"));
    SetBorder(Border::Dialog);
    SetClientSize(408, 183);
    SetCentered(true);

    Image1 = new qv::ImageBox(Client());
    qv::Place(Image1, 16, 16, 40, 40);
    Image1->SetPicture(WarningSign(40, 40));

    // Each line is a word-wrapped label in the same 324-wide column right of the image; the
    // 34-pixel rows give the longer sentences room for a second line.
    const auto line = [this](const QString &text, int top, int height) {
        auto *label = new QLabel(text, Client());
        label->setWordWrap(true);
        qv::Place(label, 72, top, 324, height);
        return label;
    };
    Label1 = line(QStringLiteral("Selecting this option of \"Monitoring Status of IGPs\" "), 14, 18);
    Label2 = line(QStringLiteral("for an analysis period of more than 2 hours "), 32, 18);
    Label3 = line(QStringLiteral("will take a long time and use much of the memory of this machine."), 50, 34);
    Label4 = line(QStringLiteral("This function needs atleast 230 MB on the Hard Disk for each analysed hour."), 90, 34);

    ContinueButton1 = new qv::Button(Client(), QStringLiteral("Continue"));
    qv::Place(ContinueButton1, 112, 140, 85, 25);
    ContinueButton1->OnClick = [this](QObject *) { SetModalResult(qv::mrIgnore); };
    WarningOKButton1 = new qv::Button(Client(), QStringLiteral("Cancel"));
    qv::Place(WarningOKButton1, 211, 140, 85, 25);
    WarningOKButton1->OnClick = [this](QObject *) { SetModalResult(qv::mrCancel); };
    // The default button, and the one with the focus when the box opens: Enter cancels
    // unless the user has moved the focus to Continue.
    MakeDefaultButton(*this, WarningOKButton1);
    // Runs at every showing, not only the first, so a box shown again still opens with the focus
    // on Cancel.
    OnShow = [this](QObject *) { WarningOKButton1->setFocus(); };

    // Object names are set in one pass after construction, since the labels made by the lambda get
    // none.
    const std::pair<QObject *, const char *> names[] = {
        {Image1, "Image1"}, {Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"}, {Label4, "Label4"},
        {ContinueButton1, "ContinueButton1"}, {WarningOKButton1, "WarningOKButton1"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));
}

TIGPAnalysiswarning::~TIGPAnalysiswarning()
{
    // The variable never points at a warning that is gone.
    if (IGPAnalysiswarning == this)
        IGPAnalysiswarning = nullptr;
}
