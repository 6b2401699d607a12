/*
 * Implements the pieces the run option dialogs are built from. Each Add method of TOptionDialog
 * places one group of controls at a given top and stores them in fields that otherwise stay null;
 * subclasses call them in layout order, and AddHiddenLists must come before ConfigList or
 * ProcessList is used. Options and SetOptions move edit texts and approach radios to and from a
 * ModuleOptions, skipping absent controls. The qv::runs helpers build run steps that cast the
 * run's dialog back to these classes.
 */
#include "launchers/OptionDialog.h"

#include "launchers/Warn.h"
#include "platform/gui/UserInterface.h"

#include <QShortcut>
#include <memory>

// Besides the default flag, installs Return and keypad Enter shortcuts on the form; either key
// clicks the push button holding the window's focus, and when the focus is elsewhere, such as in a
// line edit, clicks the given button.
void MakeDefaultButton(qv::Form &form, QPushButton *button) {
    button->setDefault(true);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), &form);
        QObject::connect(enter, &QShortcut::activated, button, [button] {
            auto *focused = qobject_cast<QPushButton *>(button->window()->focusWidget());
            (focused ? focused : button)->click();
        });
    }
}

TRadioGroup::TRadioGroup(QWidget *parent, const QStringList &items, int columns, int width, int height)
    : qv::GroupBox(parent, QString()) {
    resize(width, height);
    // Rows per column, rounded up: 2 items in 2 columns give 1 row, 5 items in 2 columns give 3.
    const int rows = (int(items.size()) + columns - 1) / columns;
    const int columnWidth = (width - 16) / columns;
    // The 8-pixel margins on each side come off before splitting; max keeps an empty list from
    // dividing by zero. Example: height 41 with one row gives a 25-pixel row.
    const int rowHeight = (height - 16) / std::max(rows, 1);
    for (int i = 0; i < int(items.size()); ++i) {
        auto *b = new qv::RadioButton(this, items[i]);
        // Items fill column by column: item i goes to column i / rows and row i % rows.
        qv::Place(b, 8 + (i / rows) * columnWidth, 10 + (i % rows) * rowHeight, columnWidth - 4, 17);
        // Every item forwards its click to the group's own OnClick, with the group as sender.
        b->OnClick = [this](QObject *) { qv::RunHandler(OnClick, this); };
        buttons_.push_back(b);
    }
}

int TRadioGroup::ItemIndex() const {
    // The first checked button wins; with none checked the result is -1.
    for (int i = 0; i < int(buttons_.size()); ++i)
        if (buttons_[i]->Checked())
            return i;
    return -1;
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < int(buttons_.size())) {
        buttons_[index]->SetChecked(true);
        return;
    }
    // Any out-of-range index, -1 included, clears every button instead.
    for (qv::RadioButton *b : buttons_)
        b->SetChecked(false);
}

namespace {

// "Name|*.a;*.b|Name2|*.c" as the name filters of a Qt file dialog.
QStringList NameFilters(const QString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Parts are taken as name, pattern pairs; an odd trailing name without patterns is dropped.
    // Example: the two-filter string gives "Name (*.a *.b)" and "Name2 (*.c)".
    for (int i = 0; i + 1 < int(parts.size()); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1].split(u';').join(u' ') + u')';
    return out;
}

} // namespace

bool TOpenDialog::Execute() {
    int index = FilterIndex;
    // The prompt may change index to the filter the user picked; an empty path means the prompt
    // was cancelled, and then neither FileName nor FilterIndex changes.
    const QString path = qv::UI().PromptOpenFileName(Title, NameFilters(Filter), index);
    if (path.isEmpty())
        return false;
    const QString previousName = FileName;
    const int previousIndex = FilterIndex;
    // The choice is stored before the handler runs so that OnCanClose sees it, and restored below
    // if the handler refuses.
    FileName = path;
    FilterIndex = index;
    bool canClose = true;
    if (OnCanClose)
        qv::Guard([&] { OnCanClose(nullptr, canClose); });
    if (!canClose) {
        FileName = previousName;
        FilterIndex = previousIndex;
    }
    return canClose;
}

TOptionDialog::TOptionDialog(QWidget *owner, const QString &name, const QString &caption, int clientWidth,
                             int clientHeight)
    : qv::Form(owner) {
    setObjectName(name);
    SetCaption(caption);
    SetBorder(Border::Dialog);
    SetClientSize(clientWidth, clientHeight);
    SetCentered(true);
}

qv::runs::ModuleOptions TOptionDialog::Options() const {
    qv::runs::ModuleOptions o;
    // Controls the dialog lacks give an empty text or false, so every subclass layout yields a
    // complete ModuleOptions.
    auto text = [](const QLineEdit *edit) { return edit ? edit->text() : QString(); };
    o.latitude = text(Latitude);
    o.longitude = text(Longitude);
    o.altitude = text(Altitude);
    o.maskAngle = text(MaskAngle);
    o.timeStep = text(TimeStep);
    o.pa = PARadioButton && PARadioButton->Checked();
    o.npa = NPARadioButton && NPARadioButton->Checked();
    return o;
}

void TOptionDialog::SetOptions(const qv::runs::ModuleOptions &o) {
    const std::pair<QLineEdit *, const QString &> fields[] = {
        {Latitude, o.latitude},   {Longitude, o.longitude}, {Altitude, o.altitude},
        {MaskAngle, o.maskAngle}, {TimeStep, o.timeStep},
    };
    // Edits the dialog lacks are skipped, so values for rows it does not show are dropped.
    for (const auto &[edit, text] : fields)
        if (edit)
            edit->setText(text);
    // Each radio follows its own value, so a mode that is neither leaves both unchecked.
    if (PARadioButton)
        PARadioButton->SetChecked(o.pa);
    if (NPARadioButton)
        NPARadioButton->SetChecked(o.npa);
}

QLineEdit *TOptionDialog::AddEditRow(const char *labelName, const QString &label, const char *editName,
                                     const char *unitName, const QString &unit, int top) {
    // Fixed columns: label at x 24, edit at 112 and 121 wide, unit at 240; the labels sit 3 pixels
    // lower to line up with the 21-pixel edit.
    auto *caption = new qv::Label(Client(), label, 24, top + 3);
    caption->setObjectName(QLatin1String(labelName));
    auto *edit = new QLineEdit(Client());
    edit->setObjectName(QLatin1String(editName));
    qv::Place(edit, 112, top, 121, 21);
    auto *unitLabel = new qv::Label(Client(), unit, 240, top + 3);
    unitLabel->setObjectName(QLatin1String(unitName));
    return edit;
}

void TOptionDialog::AddPositionRows(int top) {
    Label1 = new qv::Label(Client(), QStringLiteral("User Postion"), 16, top, true);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Rows are 28 pixels apart, starting 24 below the heading; with top 8 the mask-angle row is at
    // 116 and ends at 137.
    Latitude = AddEditRow("Label2", QStringLiteral("Latitude :"), "Latitude", "Label10",
                          QStringLiteral("Degrees"), top + 24);
    Longitude = AddEditRow("Label3", QStringLiteral("Longitude :"), "Longitude", "Label11",
                           QStringLiteral("Degrees"), top + 52);
    Altitude = AddEditRow("Label4", QStringLiteral("Altitude :"), "Altitude", "Label12",
                          QStringLiteral("Meters"), top + 80);
    MaskAngle = AddEditRow("Label6", QStringLiteral("Mask Angle :"), "MaskAngle", "Label7",
                           QStringLiteral("Degrees"), top + 108);
}

void TOptionDialog::AddTimeStepRow(int top) {
    TimeStep = AddEditRow("Label8", QStringLiteral("Time Step :"), "TimeStep", "Label9",
                          QStringLiteral("Seconds"), top);
}

void TOptionDialog::AddApproachRows(int top) {
    Label5 = new qv::Label(Client(), QStringLiteral("Approach Mode : "), 16, top, true);
    Label5->setObjectName(QStringLiteral("Label5"));
    PARadioButton = new qv::RadioButton(Client(), QStringLiteral("PA - Precision Approach"));
    PARadioButton->setObjectName(QStringLiteral("PARadioButton"));
    qv::Place(PARadioButton, 40, top + 22, 250, 17);
    NPARadioButton = new qv::RadioButton(Client(), QStringLiteral("NPA - Non Precision Approach"));
    NPARadioButton->setObjectName(QStringLiteral("NPARadioButton"));
    qv::Place(NPARadioButton, 40, top + 44, 250, 17);
}

void TOptionDialog::AddButtons(int top, int okLeft) {
    Button1 = new qv::Button(Client(), QStringLiteral("OK"));
    Button1->setObjectName(QStringLiteral("Button1"));
    qv::Place(Button1, okLeft, top, 75, 25);
    Button1->OnClick = [this](QObject *) { SetModalResult(qv::mrOk); };
    MakeDefaultButton(*this, Button1);
    Button2 = new qv::Button(Client(), QStringLiteral("Cancel"));
    Button2->setObjectName(QStringLiteral("Button2"));
    // 96 to the right of OK, leaving 21 pixels after the 75-wide OK.
    qv::Place(Button2, okLeft + 96, top, 75, 25);
    Button2->OnClick = [this](QObject *) { SetModalResult(qv::mrCancel); };
}

void TOptionDialog::AddHiddenLists(const char *configName, const char *processName) {
    configList_ = new qv::ListBox(Client());
    configList_->setObjectName(QLatin1String(configName));
    processList_ = new qv::ListBox(Client());
    processList_->setObjectName(QLatin1String(processName));
    for (qv::ListBox *list : {configList_, processList_}) {
        // The lists only carry lines to disk, so they are kept tiny and hidden.
        list->resize(17, 17);
        list->hide();
    }
}

TCorrectionDialog::TCorrectionDialog(QWidget *owner, const QString &name, const QString &caption,
                                     const char *configName, const char *processName)
    : TOptionDialog(owner, name, caption, 350, 225) {
    // In the 350 by 225 client: position rows from 8 to 137, time step at 152, OK at 90 and Cancel
    // at 186 on the button row at 188.
    AddPositionRows(8);
    AddTimeStepRow(152);
    AddButtons(188, 90);
    AddHiddenLists(configName, processName);
}

TReceiverFileDialog::TReceiverFileDialog(QWidget *owner, const QString &name, const QString &caption,
                                         int clientWidth, int clientHeight)
    : TOptionDialog(owner, name, caption, clientWidth, clientHeight) {
    OpenDialog1.Title = QStringLiteral("Select Receiver File");
    OpenDialog1.Filter =
        QStringLiteral("Septentrio PolarX 2 Receiver File|*.01_;*.02_;*.03_;*.04_;*.05_;*.06_;*.07_;"
                       "*.08_;*.09_;*.10_;PLRX*;*.sbf|Novatel OEM Receiver File|*.gps");
    // 1-based, so the Septentrio filter is shown first; index 2 is the Novatel one.
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.OnCanClose = [this](QObject *sender, bool &canClose) {
        OpenDialog1CanClose(sender, canClose);
    };
}

void TReceiverFileDialog::AddSourceRows(int top) {
    Label14 = new qv::Label(Client(), QStringLiteral("Analysis Using:"), 16, top, true);
    Label14->setObjectName(QStringLiteral("Label14"));
    // Spans the client less 16-pixel margins on both sides, as it is moved to x 16;
    // Client()->width() is already set by the base constructor.
    RadioGroup1 =
        new TRadioGroup(Client(), {QStringLiteral("Tarsel - YUMA files "), QStringLiteral("Receiver File")},
                        2, Client()->width() - 32, 41);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->move(16, top + 20);
    RadioGroup1->SetItemIndex(0);
    // Set after item 0 is chosen, so that first choice runs no handler; RadioGroup1Click uses the
    // receiver-row controls, which AddReceiverRows creates later.
    RadioGroup1->OnClick = [this](QObject *sender) { RadioGroup1Click(sender); };
}

void TReceiverFileDialog::AddReceiverRows(int top) {
    Label13 = new qv::Label(Client(), QStringLiteral("Receiver File Location: "), 16, top);
    Label13->setObjectName(QStringLiteral("Label13"));
    BrowseRxFile = new QLineEdit(Client());
    BrowseRxFile->setObjectName(QStringLiteral("BrowseRxFile"));
    // Sized from the client width: with a 367-wide client the edit spans 16 to 263 and the 81-wide
    // button 270 to 351, 16 pixels from the right edge.
    qv::Place(BrowseRxFile, 16, top + 18, Client()->width() - 120, 21);
    BrowseButton1 = new qv::Button(Client(), QStringLiteral("Browse ..."));
    BrowseButton1->setObjectName(QStringLiteral("BrowseButton1"));
    qv::Place(BrowseButton1, Client()->width() - 97, top + 16, 81, 25);
    BrowseButton1->OnClick = [this](QObject *sender) { BrowseButton1Click(sender); };
}

void TReceiverFileDialog::BrowseButton1Click(QObject *) {
    // The result is not checked here: the edit is filled only through OpenDialog1CanClose when a
    // file is confirmed.
    OpenDialog1.Execute();
}

void TReceiverFileDialog::OpenDialog1CanClose(QObject *, bool &canClose) {
    // Accepts every file; the edit can still be typed in directly, and ReceiverLine reads the
    // edit, not FileName.
    BrowseRxFile->setText(OpenDialog1.FileName);
    canClose = true;
}

void TReceiverFileDialog::RadioGroup1Click(QObject *) {
    const int index = RadioGroup1->ItemIndex();
    // With no item chosen the row keeps its current state.
    if (index < 0)
        return;
    for (QWidget *control : std::initializer_list<QWidget *>{BrowseRxFile, BrowseButton1, Label13})
        control->setEnabled(index == 1);
}

bool TReceiverFileDialog::ReceiverFileRequired() const {
    // Without a radio group there is no source choice, so the receiver file counts as required.
    return !RadioGroup1 || RadioGroup1->ItemIndex() == 1;
}

std::optional<QString> TReceiverFileDialog::ReceiverLine() const {
    return qv::runs::ReceiverFileLine(ReceiverFileRequired(), BrowseRxFile->text(), OpenDialog1.FilterIndex);
}

namespace qv::runs {

void PrefillFromConfig(TOptionDialog &dialog, ModuleConfig config) {
    // Starts from the dialog's current values, so whatever ReadModuleConfig leaves untouched keeps
    // what the dialog already shows.
    ModuleOptions options = dialog.Options();
    ReadModuleConfig(config, ConfigFileName(config), options);
    dialog.SetOptions(options);
}

ProcessListStep DialogProcessList(ProcessListAt at, bool receiverFile) {
    ProcessListStep p;
    p.at = at;
    // The step casts the run's dialog, so it fits only runs whose dialog derives from
    // TOptionDialog; the receiver hooks likewise need a TReceiverFileDialog.
    p.hiddenList = [](RunContext &c) -> qv::ListBox & {
        return static_cast<TOptionDialog &>(*c.dialog).ProcessList();
    };
    if (!receiverFile)
        return p;
    p.receiverLine = [](RunContext &c) {
        // A missing required file gives an empty line here; receiverCheck is the hook that stops
        // the run.
        return static_cast<TReceiverFileDialog &>(*c.dialog).ReceiverLine().value_or(QString());
    };
    p.receiverCheck = [](RunContext &c) {
        if (static_cast<TReceiverFileDialog &>(*c.dialog).ReceiverLine())
            return true;
        // Every way of closing the box ends the run as cancelled.
        std::unique_ptr<TWarning> box(new TWarning(c.services.DialogOwner()));
        Warning = box.get();
        // Declared after box, so it is destroyed first: Warning is cleared before the box is
        // deleted, on every exit from the block.
        struct Forget {
            ~Forget() { Warning = nullptr; }
        } forget;
        c.services.ShowModal(*box);
        return false;
    };
    return p;
}

RunHook WriteConfigFromDialog(ModuleConfig config) {
    // Captures config by value and reads the dialog's options when the hook runs, not when it is
    // built.
    return [config](RunContext &c) {
        auto &dialog = static_cast<TOptionDialog &>(*c.dialog);
        WriteModuleConfig(config, dialog.Options(), dialog.ConfigList(), c.workingFolder);
    };
}

} // namespace qv::runs
