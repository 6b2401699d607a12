/*
 * Builds and runs the IGP selection dialog. The constructor lays out three independent analysis
 * check boxes, a label and eleven band lists, disables everything but the check boxes and Cancel,
 * and then fills the band lists from igplist.txt. Every change of a box runs its click handler,
 * and OK stays enabled only while a box is ticked; ticking the monitoring box first asks a warning
 * dialog, and the GIVE box enables or disables the band lists. OK writes the IGPs selected in each
 * band to selected_igp.txt through the hidden selectedlst before closing with mrOk. ModuleWords
 * gives the words of the ticked boxes.
 */
#include "launchers/FormIGPSelect.h"

#include "launchers/IGPAnalysiswarn.h"
#include "launchers/OptionDialog.h"
#include "platform/core/StringList.h"
#include "shell/QVMainForm.h"

#include <QApplication>
#include <QDir>
#include <stdexcept>

TFrmIGPSelect *FrmIGPSelect = nullptr;

TFrmIGPSelect::TFrmIGPSelect(QWidget *owner) : qv::Form(owner)
{
    setObjectName(QStringLiteral("FrmIGPSelect"));
    SetCaption(QStringLiteral("IGP Selection Window"));
    SetBorder(Border::Dialog);
    SetClientSize(365, 621);
    SetCentered(true);

    GroupBox1 = new qv::GroupBox(Client(), QString());
    qv::Place(GroupBox1, 8, 8, 349, 97);
    // Each box goes into the group box at left 16 and the given top; the three tops are 25 apart.
    const auto checkBox = [this](const QString &caption, int top) {
        auto *box = new QCheckBox(caption, GroupBox1);
        qv::Place(box, 16, top, 320, 17);
        return box;
    };
    RadioButton1 = checkBox(QStringLiteral("Monitoring Status of IGPs"), 20);
    RadioButton2 = checkBox(QStringLiteral("GIVE Values at Selected IGPs"), 45);
    RadioButton3 = checkBox(QStringLiteral("Iono 3D map"), 70);

    Label1 = new QLabel(
        QStringLiteral("Select the IGPs where the GIVE values have to be computed  ( longitude, latitude )"), Client());
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    qv::Place(Label1, 8, 114, 349, 32);

    // Bands 0-3, 4-7 and 8-10 in three rows, each list under its label.
    for (int band = 0; band < kBands; ++band) {
        // There are four lists per row, 87 apart and with rows 133 apart: for example, band 5 gets
        // left 12 + 1*87 = 99 and top 152 + 1*133 = 285, with its list 16 below that.
        const int left = 12 + (band % 4) * 87;
        const int top = 152 + (band / 4) * 133;
        bandLabels_[band] = new qv::Label(Client(), QStringLiteral("Band %1").arg(band), left, top);
        auto *list = new QListWidget(Client());
        // Several IGPs of a band can be selected at once.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        qv::Place(list, left, top + 16, 75, 105);
        bands_[band] = list;
    }
    // The named members alias the array entries, so Band<n> and BandList(n) are the same list;
    // Label2 is the label of band 0, up to Label12 for band 10.
    Label2 = bandLabels_[0], Label3 = bandLabels_[1], Label4 = bandLabels_[2], Label5 = bandLabels_[3];
    Label6 = bandLabels_[4], Label7 = bandLabels_[5], Label8 = bandLabels_[6], Label9 = bandLabels_[7];
    Label10 = bandLabels_[8], Label11 = bandLabels_[9], Label12 = bandLabels_[10];
    Band0 = bands_[0], Band1 = bands_[1], Band2 = bands_[2], Band3 = bands_[3], Band4 = bands_[4];
    Band5 = bands_[5], Band6 = bands_[6], Band7 = bands_[7], Band8 = bands_[8], Band9 = bands_[9];
    Band10 = bands_[10];

    Button1 = new qv::Button(Client(), QStringLiteral("OK"));
    qv::Place(Button1, 96, 580, 75, 25);
    // The default button: Enter presses OK while it is enabled, unless Cancel has the focus.
    MakeDefaultButton(*this, Button1);
    Button2 = new qv::Button(Client(), QStringLiteral("Cancel"));
    qv::Place(Button2, 194, 580, 75, 25);

    selectedlst = new qv::ListBox(Client());
    qv::Place(selectedlst, 8, 560, 40, 10);
    selectedlst->hide();

    // The disabled start: nothing ticked, so neither OK nor the IGP lists.
    Label1->setEnabled(false);
    for (int band = 0; band < kBands; ++band) {
        bandLabels_[band]->setEnabled(false);
        bands_[band]->setEnabled(false);
    }
    Button1->setEnabled(false);

    // List n is named "Band<n>" and its label "Label<n+2>", matching the member names above.
    for (int band = 0; band < kBands; ++band) {
        bands_[band]->setObjectName(QStringLiteral("Band%1").arg(band));
        bandLabels_[band]->setObjectName(QStringLiteral("Label%1").arg(band + 2));
    }
    const std::pair<QObject *, const char *> names[] = {
        {GroupBox1, "GroupBox1"}, {RadioButton1, "RadioButton1"}, {RadioButton2, "RadioButton2"},
        {RadioButton3, "RadioButton3"}, {Label1, "Label1"}, {Button1, "Button1"},
        {Button2, "Button2"}, {selectedlst, "selectedlst"},
    };
    for (const auto &[control, name] : names)
        control->setObjectName(QLatin1String(name));

    // A check box's click handler runs whenever its state changes, also from code.
    const auto bind = [this](QCheckBox *box, void (TFrmIGPSelect::*handler)(QObject *)) {
        // Each change calls the handler through qv::RunHandler with the box as sender, the same
        // wrapper that runs FormCreate below.
        connect(box, &QCheckBox::toggled, this,
                [this, box, handler] { qv::RunHandler([this, handler](QObject *s) { (this->*handler)(s); }, box); });
    };
    bind(RadioButton1, &TFrmIGPSelect::RadioButton1Click);
    bind(RadioButton2, &TFrmIGPSelect::RadioButton2Click);
    bind(RadioButton3, &TFrmIGPSelect::RadioButton3Click);
    Button1->OnClick = [this](QObject *sender) { Button1Click(sender); };
    // Cancel closes the dialog without writing selected_igp.txt.
    Button2->OnClick = [this](QObject *) { SetModalResult(qv::mrCancel); };

    // A missing list is reported in the error box; the dialog still opens, its lists empty.
    qv::RunHandler([this](QObject *sender) { FormCreate(sender); }, this);
}

// The global is cleared only while it still points at this form, so the pointer to another
// instance is kept.
TFrmIGPSelect::~TFrmIGPSelect()
{
    if (FrmIGPSelect == this)
        FrmIGPSelect = nullptr;
}

void TFrmIGPSelect::FormCreate(QObject *)
{
    qv::StringList lines;
    lines.LoadFromFile(QDir::currentPath() + QStringLiteral("/igplist.txt"));
    // band counts the empty lines read so far: lines go into band 0 until the first empty line,
    // into band 1 until the second, and so on. Two empty lines in a row therefore leave a band
    // empty.
    int band = 0;
    for (const QString &line : lines.Lines()) {
        if (line.isEmpty()) {
            if (++band >= kBands)
                return; // lines after the eleventh empty one are not read
            continue;
        }
        // Lines are added as they stand and are not counted here; whether a band is long enough is
        // checked only when OK writes the selection.
        bands_[band]->addItem(line);
    }
}

void TFrmIGPSelect::UpdateOkButton()
{
    Button1->setEnabled(RadioButton1->isChecked() || RadioButton2->isChecked() || RadioButton3->isChecked());
}

void TFrmIGPSelect::RadioButton1Click(QObject *)
{
    // Only ticking asks for the warning; clearing the box just recomputes OK.
    if (RadioButton1->isChecked()) {
        auto *warning = new TIGPAnalysiswarning(this);
        IGPAnalysiswarning = warning;
        if (warning->ShowModal() == qv::mrCancel) {
            // Clearing the box runs this handler again, which recomputes OK.
            RadioButton1->setChecked(false);
            // The cancellation notice is added to the main form's status lines only when the main
            // form exists.
            if (MainFrm) {
                MainFrm->Status->Lines().Add(QString());
                MainFrm->Status->Lines().Add(
                    QStringLiteral("------- 'Monitoring Status of IGPs' Analysis Process is Cancelled ------"));
                MainFrm->Status->Lines().Add(QString());
            }
            delete warning;
            return;
        }
        // Continue: the warning stays with the dialog until the dialog goes.
        QApplication::processEvents();
    }
    UpdateOkButton();
}

void TFrmIGPSelect::RadioButton2Click(QObject *)
{
    // Label1 and every band label and list follow the state of the GIVE box.
    const bool on = RadioButton2->isChecked();
    Label1->setEnabled(on);
    for (int band = 0; band < kBands; ++band) {
        bandLabels_[band]->setEnabled(on);
        bands_[band]->setEnabled(on); // the selections stay
    }
    UpdateOkButton();
}

void TFrmIGPSelect::RadioButton3Click(QObject *) { UpdateOkButton(); }

void TFrmIGPSelect::Button1Click(QObject *)
{
    // If the save throws, SetModalResult is not reached and the dialog stays open with its ticks
    // and selections, so OK can be pressed again.
    SaveSelectedIGPs();
    SetModalResult(qv::mrOk);
}

void TFrmIGPSelect::SaveSelectedIGPs()
{
    // Every band must hold its IGPs; a shorter one means a damaged igplist.txt.
    for (int band = 0; band < kBands; ++band) {
        // Only the first kBandSizes[band] items are read below, so this check makes sure that
        // item(i) exists. Extra lines after them are allowed but never written; a band 9 with 190
        // lines fails, since 192 are needed.
        if (bands_[band]->count() < kBandSizes[band])
            throw std::runtime_error(QStringLiteral("igplist.txt lists %1 IGPs in band %2 where %3 are needed; "
                                                    "selected_igp.txt was not written")
                                         .arg(bands_[band]->count())
                                         .arg(band)
                                         .arg(kBandSizes[band])
                                         .toStdString());
    }
    qv::StringList selected;
    // selected_igp.txt lists band 0 first and each band in list order, whatever the order in which
    // the IGPs were clicked.
    for (int band = 0; band < kBands; ++band) {
        for (int i = 0; i < kBandSizes[band]; ++i) {
            const QListWidgetItem *item = bands_[band]->item(i);
            if (item->isSelected())
                selected.Add(item->text());
        }
    }
    // The list is replaced, not added to: a second OK after a failed write must not
    // write the IGPs twice.
    selectedlst->Items() = selected;
    selectedlst->Items().SaveToFileAtomic(QDir::currentPath() + QStringLiteral("/selected_igp.txt"),
                                          qv::AtLink::Replace);
}

QStringList TFrmIGPSelect::ModuleWords() const
{
    // Each ticked box adds its word; with none ticked the list is empty.
    QStringList words;
    if (RadioButton1->isChecked())
        words << QStringLiteral("IGPMAP");
    if (RadioButton2->isChecked())
        words << QStringLiteral("GIVEVALUES");
    if (RadioButton3->isChecked())
        words << QStringLiteral("IONO3D");
    return words;
}
