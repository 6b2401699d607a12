/*
 * Builds the main window and keeps its period selection between sessions. The constructor lays out
 * the tool bar, menus, period group, GEO PRN group and Status memo, then wires the form events. On
 * each show, LoadSettings reads the period mode and six From/To fields from the settings file in
 * the start folder, and the checked mode's click handler enables the matching fields. On close,
 * SaveSettings writes them back and closing_ is raised for a run under way. ValidatePeriod is the
 * check a run makes before using the selection, and RestoreGeoPrn picks the GEO PRN from the
 * download configuration left in the current directory.
 */
#include "shell/QVMainForm.h"

#include "platform/core/StrToInt.h"
#include "platform/core/StringList.h"
#include "platform/gui/UserInterface.h"
#include "shell/Settings.h"
#include "viewer/FormViewer.h"

#include <QDate>
#include <QDir>
#include <QFile>

// The one main window; the destructor clears it only while it still points at that window.
TMainFrm *MainFrm = nullptr;

namespace {

// Item order is the PRN combo's index order: RestoreGeoPrn maps a PRN text to its position in this
// list.
const QStringList kGeoPrns = {QStringLiteral("PRN120"), QStringLiteral("PRN122"), QStringLiteral("PRN124"),
                              QStringLiteral("PRN126"), QStringLiteral("PRN131")};
const QString kCannotLoad = QStringLiteral("-------ERROR FOUND: CANNOT LOAD CONFIGURATION FILE");
const QString kCannotWrite = QStringLiteral("-------ERROR FOUND: CANNOT WRITE CONFIGURATION FILE");
const QString kBadPeriod = QStringLiteral("ERROR: Invalid parameters introduced in the period selection frame");
const QString kCreditText = QStringLiteral("Quorvel v2.0 - SBAS message analysis toolkit");

// Resolved against the current directory at the moment of the call, unlike SettingsPath, which
// uses the folder the window was built in.
QString InCurrentDir(const QString &name) { return QDir::currentPath() + u'/' + name; }

// Inclusive range as decimal texts, zero-padded to width: Numbers(0, 23, 2) gives "00" to "23";
// width 0 pads nothing, and from > to gives an empty list.
QStringList Numbers(int from, int to, int width = 0)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out.append(QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')));
    return out;
}

// The years offered run from 2004 to this one, so a user never has to type the year.
QStringList Years() { return Numbers(2004, qMax(2015, QDate::currentDate().year())); }

// Looks up a PNG in the Qt resources by name; the tool bar passes each button's object name, so
// "BtnQuit" loads ":/glyphs/BtnQuit.png".
QPixmap Glyph(const QString &name) { return QPixmap(QStringLiteral(":/glyphs/") + name + QStringLiteral(".png")); }

} // namespace

// startFolder_ is taken here, before any run can change the current directory. Menus come before
// BindHelpMenu and BindAnalysisRuns, which bind actions and buttons that must already exist. The
// PRN group is built before RestoreGeoPrn selects in it.
TMainFrm::TMainFrm(QWidget *owner) : qv::Form(owner), startFolder_(QDir::currentPath())
{
    setObjectName(QStringLiteral("MainFrm"));
    SetCaption(QStringLiteral("Quorvel v2.0"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);

    BuildMenus();
    BindHelpMenu();
    BuildToolBar();
    BuildPeriodGroup();
    BuildPrnGroup();

    QWidget *client = Client();
    Label2 = new qv::Label(client, QStringLiteral("Status :"), 12, 304, true);
    Status = new qv::Memo(client);
    qv::Place(Status, 12, 320, 425, 249);
    StatusBar2 = new qv::StatusBar(client);
    // Top 600 - 19 = 581 puts the bar's bottom edge on the 600-pixel client height set below.
    qv::Place(StatusBar2, 0, 600 - 19, 450, 19);
    StatusBar2->AddPanel(50, kCreditText);

    SetBorder(Border::Single, /*minimizeBox=*/true, /*maximizeBox=*/false);
    SetClientSize(450, 600);
    SetCentered(true);

    // Runs on every show, so LoadSettings and the field enabling repeat each time the window
    // appears.
    OnShow = [this](QObject *sender) { FormShow(sender); };
    OnCloseQuery = [this](QObject *sender, bool &canClose) { FormCloseQuery(sender, canClose); };
    BindAnalysisRuns();

    RestoreGeoPrn();
}

TMainFrm::~TMainFrm()
{
    if (MainFrm == this)
        MainFrm = nullptr;
}

void TMainFrm::BuildToolBar()
{
    ToolBar1 = new qv::ToolBar(Client());
    qv::Place(ToolBar1, 0, 0, 450, 29);
    ToolBar1->SetButtonHeight(25);
    // button is a reference to the member pointer, so assigning r.button in the loop fills
    // BtnMTDistrib and the other members directly.
    struct Row {
        qv::SpeedButton *&button;
        const char *name;
        const char *hint;
        int width;
    };
    const Row rows[] = {
        {BtnMTDistrib, "BtnMTDistrib", "MT Distribution Analysis", 25},
        {BtnMTRefresh, "BtnMTRefresh", "MT Refresh Rate Analysis", 25},
        {BtnMsgGaps, "BtnMsgGaps", "Message Loss Analysis", 25},
        {BtnIGPs, "BtnIGPs", "IONO Analysis...", 25},
        {BtnUDRE, "BtnUDRE", "UDRE & FC Analysis...", 25},
        {BtnMonitor, "BtnMonitor", "Satellite Monitoring Status", 25},
        {BtnLTC, "BtnLTC", "Satellite Long Term Corrections", 25},
        {BtnFCDF, "BtnFCDF", "Fast Corrections Degradation Factors", 25},
        {BtnTIMEOUT, "BtnTIMEOUT", "Fast Corrections Timeout Analysis", 25},
        {BtnIONO, "BtnIONO", "Ionospheric Error Analysis", 25},
        {BtnTROPO, "BtnTROPO", "Troposheric Error Analysis", 25},
        {BtnVARS, "BtnVARS", "Residual Error Analysis", 25},
        {BtnTCOR, "BtnTCOR", "Total Corrections Analysis", 21},
        {BtnXPL, "BtnXPL", "XPL Analysis", 25},
        {BtnSI, "BtnSI", "XPL XPE Analysis", 25},
        {BtnXPLMAP, "BtnXPLMAP", "Availability Map Analysis", 25},
        {BtnViewer, "BtnViewer", "Previous Graphic Output", 25},
        {BtnQuit, "BtnQuit", "Quit Quorvel", 25},
    };
    // Buttons are added left to right in table order. Each takes the row's name as its object name
    // and glyph, which is how BindAnalysisRuns finds them by name.
    for (const Row &r : rows) {
        r.button = ToolBar1->AddButton(r.width);
        r.button->setObjectName(QLatin1String(r.name));
        r.button->SetHint(QLatin1String(r.hint));
        r.button->SetGlyph(Glyph(QLatin1String(r.name)));
    }
    // The one button whose hint is set but never shown.
    BtnXPLMAP->SetShowHint(false);

    // Only these two are bound here; the analysis buttons get their OnClick from BindAnalysisRuns.
    BtnViewer->OnClick = [this](QObject *sender) { BtnViewerClick(sender); };
    BtnQuit->OnClick = [this](QObject *sender) { BtnQuitClick(sender); };
}

void TMainFrm::BuildPeriodGroup()
{
    GroupBox1 = new qv::GroupBox(Client(), QStringLiteral("Period Selection"));
    qv::Place(GroupBox1, 12, 40, 425, 175);
    QWidget *g = GroupBox1;
    // Every period combo is a child of the group box and 21 pixels high; only position, width and
    // items differ.
    auto combo = [g](const char *name, const QStringList &items, int left, int top, int width) {
        auto *c = new qv::ComboBox(g, qv::ComboBox::Style::DropDown);
        c->setObjectName(QLatin1String(name));
        c->SetItems(items);
        qv::Place(c, left, top, width, 21);
        // The boxes keep their sizes; a wide system font would cut a digit off.
        c->FitItems();
        return c;
    };

    Image2 = new qv::ImageBox(g);
    qv::Place(Image2, 208, 24, 195, 24);
    Image2->SetStretch(true);
    Image2->SetPicture(Glyph(QStringLiteral("Image2")));
    Image1 = new qv::ImageBox(g);
    qv::Place(Image1, 248, 56, 119, 44);
    Image1->SetStretch(true);
    Image1->SetPicture(Glyph(QStringLiteral("Image1")));

    Last = new qv::RadioButton(g, QStringLiteral("Last"));
    qv::Place(Last, 16, 26, 49, 17);
    // Offers 1 to 23 hours; ValidatePeriod refuses any typed value of 24 or more.
    Nh = combo("Nh", Numbers(1, 23), 72, 24, 49);
    Nh->SetText(QStringLiteral("1"));
    Label3 = new qv::Label(g, QStringLiteral("hours"), 128, 28);
    LastDay = new qv::RadioButton(g, QStringLiteral("Last day"));
    qv::Place(LastDay, 16, 54, 73, 17);
    Period = new qv::RadioButton(g, QStringLiteral("Period"));
    qv::Place(Period, 16, 82, 65, 17);

    Bevel1 = new qv::Bevel(g, qv::Bevel::Shape::TopLine);
    qv::Place(Bevel1, 8, 104, 409, 4);
    Bevel2 = new qv::Bevel(g, qv::Bevel::Shape::LeftLine);
    qv::Place(Bevel2, 210, 112, 4, 54);

    Label4 = new qv::Label(g, QStringLiteral("From"), 16, 124, true);
    // Day of year 1 to 366; the matching "To" box D1 uses the same range.
    D0 = combo("D0", Numbers(1, 366), 52, 120, 45);
    Y0 = combo("Y0", Years(), 100, 120, 53);
    // Hours are offered zero-padded, "00" to "23".
    HH0 = combo("HH0", Numbers(0, 23, 2), 156, 120, 45);
    Label5 = new qv::Label(g, QStringLiteral("Day"), 64, 146);
    Label6 = new qv::Label(g, QStringLiteral("Year"), 114, 146);
    Label7 = new qv::Label(g, QStringLiteral("Hour"), 166, 146);

    Label8 = new qv::Label(g, QStringLiteral("To"), 222, 124, true);
    D1 = combo("D1", Numbers(1, 366), 252, 120, 45);
    Y1 = combo("Y1", Years(), 300, 120, 53);
    HH1 = combo("HH1", Numbers(0, 23, 2), 356, 120, 45);
    Label9 = new qv::Label(g, QStringLiteral("Day"), 264, 146);
    Label10 = new qv::Label(g, QStringLiteral("Year"), 314, 146);
    Label11 = new qv::Label(g, QStringLiteral("Hour"), 366, 146);

    // Checked in the form; its handler runs only when the selection is restored.
    Last->setChecked(true);
    Last->OnClick = [this](QObject *sender) { LastClick(sender); };
    LastDay->OnClick = [this](QObject *sender) { LastDayClick(sender); };
    Period->OnClick = [this](QObject *sender) { PeriodClick(sender); };

    // Chains tab focus pairwise in this order: Last, Nh, LastDay, Period, then From day/year/hour
    // and To day/year/hour.
    QWidget *order[] = {Last, Nh, LastDay, Period, D0, Y0, HH0, D1, Y1, HH1};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TMainFrm::BuildPrnGroup()
{
    GroupBox2 = new qv::GroupBox(Client(), QStringLiteral("PRN Selection"));
    qv::Place(GroupBox2, 12, 232, 425, 57);
    Label1 = new qv::Label(GroupBox2, QStringLiteral("GEO PRN"), 120, 24);
    // Unlike the period boxes, this one uses the DropDownList style and takes its items from
    // kGeoPrns.
    PRNComboBox = new qv::ComboBox(GroupBox2, qv::ComboBox::Style::DropDownList);
    PRNComboBox->setObjectName(QStringLiteral("PRNComboBox"));
    PRNComboBox->SetItems(kGeoPrns);
    qv::Place(PRNComboBox, 175, 20, 75, 21);
    // 17 x 17 and hidden: never shown to the user.
    SelectedPRN = new qv::ListBox(GroupBox2);
    qv::Place(SelectedPRN, 368, 32, 17, 17);
    SelectedPRN->hide();
}

void TMainFrm::BuildMenus()
{
    MainMenu = MenuBar();
    // Each action takes its name as object name, so it can be found and bound by that name later.
    auto item = [this](QMenu *menu, QAction *&action, const char *name, const char *caption) {
        action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
    };
    auto separator = [](QMenu *menu, QAction *&action, const char *name) {
        action = menu->addSeparator();
        action->setObjectName(QLatin1String(name));
    };

    MnuFile = MainMenu->addMenu(QStringLiteral("&File"));
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    item(MnuFile, ClearallPreviousResults1, "ClearallPreviousResults1", "Clear all Previous Results...");
    qv::BindClick(ClearallPreviousResults1, [this](QObject *sender) { ClearallPreviousResults1Click(sender); });
    item(MnuFile, MnuExit, "MnuExit", "E&xit");
    // Exit and the Quit button share one handler, so both go through close() and FormCloseQuery.
    qv::BindClick(MnuExit, [this](QObject *sender) { BtnQuitClick(sender); });

    MnuAnalysis = MainMenu->addMenu(QStringLiteral("&Analysis"));
    MnuAnalysis->setObjectName(QStringLiteral("MnuAnalysis"));
    item(MnuAnalysis, MnuMTDistribution, "MnuMTDistribution", "MT &Distribution Analysis...");
    item(MnuAnalysis, MTRefreshRate1, "MTRefreshRate1", "MT &Refresh Rate Analysis...");
    item(MnuAnalysis, MTGaps1, "MTGaps1", "Message &Loss Analysis...");
    item(MnuAnalysis, IONOAnalysis1, "IONOAnalysis1", "&IONO Analysis...");
    item(MnuAnalysis, UDREandFCAnalysis1, "UDREandFCAnalysis1", "&UDRE and Fast Correction Analysis...");
    item(MnuAnalysis, SatelliteMonitoringStatus1, "SatelliteMonitoringStatus1", "Satellite &Monitoring Status...");
    item(MnuAnalysis, LongTermCorrectionAnalysis1, "LongTermCorrectionAnalysis1",
         "&Long Term Correction Analysis ...");
    item(MnuAnalysis, FastCorrectionDegradationFactorAnalysis1, "FastCorrectionDegradationFactorAnalysis1",
         "Fast Correction Degradation Factor Analysis ...");
    item(MnuAnalysis, FastCorrectionTimeoutAnalysis1, "FastCorrectionTimeoutAnalysis1",
         "Fast Correction Timeout Analysis ...");
    item(MnuAnalysis, IonosphericErrorCorrectionAnalysis1, "IonosphericErrorCorrectionAnalysis1",
         "Ionospheric Error Correction Analysis ...");
    item(MnuAnalysis, TroposphericErrorCorrectionAnalysis1, "TroposphericErrorCorrectionAnalysis1",
         "Tropospheric Error Correction Analysis ...");
    item(MnuAnalysis, ResidualErrorCorrectionAnalysis1, "ResidualErrorCorrectionAnalysis1",
         "Residual Error Correction Analysis ...");
    item(MnuAnalysis, TotalErrorCorrectionAnalysis1, "TotalErrorCorrectionAnalysis1",
         "Total Error Correction Analysis ...");
    item(MnuAnalysis, XPLAnalysis1, "XPLAnalysis1", "XPL Analysis ...");
    item(MnuAnalysis, SafetyIndexAnalysis1, "SafetyIndexAnalysis1", "XPL / XPE Analysis ...");
    item(MnuAnalysis, XPLMapAnalysis1, "XPLMapAnalysis1", "XPL Map Analysis ...");

    MnuHelp = MainMenu->addMenu(QStringLiteral("&Help"));
    MnuHelp->setObjectName(QStringLiteral("MnuHelp"));
    item(MnuHelp, UserManual1, "UserManual1", "Quorvel &User Manual ...");
    item(MnuHelp, QuorvelBrochure1, "QuorvelBrochure1", "Quorvel &Brochure ...");
    // Separators are kept as named actions too (N1 to N3).
    separator(MnuHelp, N3, "N3");
    item(MnuHelp, HalcyraforProfessionals1, "HalcyraforProfessionals1", "Know more on Halcyra ...");
    item(MnuHelp, HalcyraRealTimePerformanceMonitoring1, "HalcyraRealTimePerformanceMonitoring1",
         "Halcyra &Real Time Performance Monitoring ...");
    item(MnuHelp, GotoTarsel1, "GotoTarsel1", "Go to Tarsel ...");
    separator(MnuHelp, N2, "N2");
    item(MnuHelp, Disclaimer1, "Disclaimer1", "&Disclaimer ...");
    separator(MnuHelp, N1, "N1");
    item(MnuHelp, QuorvelOnline1, "QuorvelOnline1", "Quorvel Online ...");
    item(MnuHelp, ContactQuorvelTeam1, "ContactQuorvelTeam1", "&Contact Quorvel Team ...");
    item(MnuHelp, MnuAbout, "MnuAbout", "&About Quorvel ...");
}

void TMainFrm::RestoreGeoPrn()
{
    // The download step leaves the GEO PRN of the last run on the second line of its
    // configuration file; without one, no PRN is selected.
    try {
        // The file is read from the current directory at construction time. Any exception is
        // dropped with no Status line, unlike in LoadSettings.
        qv::StringList config;
        config.LoadFromFile(InCurrentDir(kDownloadConfigFile));
        if (config.Count() < 2)
            return;
        // An unknown PRN text gives -1 and falls back to the first item: "PRN999" selects PRN120.
        const int index = kGeoPrns.indexOf(config[1]);
        PRNComboBox->SetItemIndex(index < 0 ? 0 : index);
    } catch (const std::exception &) {
    }
}

// LoadSettings first sets the radio buttons. If it fails, Last keeps the check it got in
// BuildPeriodGroup, so LastClick still runs and the enabled fields always match the checked mode.
void TMainFrm::FormShow(QObject *)
{
    LoadSettings();
    if (Last->Checked())
        LastClick(Last);
    else if (LastDay->Checked())
        LastDayClick(LastDay);
    else if (Period->Checked())
        PeriodClick(Period);
}

// Settings are saved before the close is allowed; canClose is never refused.
void TMainFrm::FormCloseQuery(QObject *, bool &canClose)
{
    SaveSettings();
    canClose = true;
    // Asked of a run under way each time it serves events: its child is ended at once.
    closing_ = true;
}

// Only acts after FormCloseQuery has set closing_; before that, a run goes on.
void TMainFrm::AbortRunIfClosing() const
{
    if (closing_)
        qv::Abort();
}

void TMainFrm::BtnQuitClick(QObject *) { close(); }

void TMainFrm::BtnViewerClick(QObject *) { FrmViewer->Show(); }

// nh controls only Nh, fromTo all six From/To boxes together.
void TMainFrm::EnablePeriodFields(bool nh, bool fromTo)
{
    Nh->setEnabled(nh);
    for (qv::ComboBox *c : {D0, Y0, HH0, D1, Y1, HH1})
        c->setEnabled(fromTo);
}

// Last enables only the hours box, LastDay enables no field, and Period enables only the From/To
// boxes.
void TMainFrm::LastClick(QObject *) { EnablePeriodFields(true, false); }
void TMainFrm::LastDayClick(QObject *) { EnablePeriodFields(false, false); }
void TMainFrm::PeriodClick(QObject *) { EnablePeriodFields(false, true); }

// True only when TryStrToInt yields a value for the whole text.
bool TMainFrm::IsInteger(const QString &text) { return qv::TryStrToInt(text).has_value(); }

// Tests modes in the order Last, LastDay, Period. With none checked it returns false without a
// message box. LastDay needs no field.
bool TMainFrm::ValidatePeriod()
{
    auto refuse = [] {
        qv::UI().MessageBox(kBadPeriod, qv::ApplicationTitle(), qv::MessageButtons::Ok);
        return false;
    };
    if (Last->Checked()) {
        // The parse check comes first, so StrToInt only sees text that parses.
        if (!IsInteger(Nh->Text()) || qv::StrToInt(Nh->Text()) >= 24)
            return refuse();
        return true;
    }
    if (LastDay->Checked())
        return true;
    if (!Period->Checked())
        return false;

    // Every field must parse before any bound is tested, so the bounds loop below converts only
    // valid integers.
    for (qv::ComboBox *c : {Y0, D0, HH0, Y1, D1, HH1}) {
        if (!IsInteger(c->Text()))
            return refuse();
    }
    struct Bound {
        qv::ComboBox *field;
        int low;
        int high;
    };
    // Days must be 1 to 366, years 2003 to 2100, and hours at most 23. For example, D0 "367" or Y1
    // "2101" is refused with the message box.
    const Bound bounds[] = {
        {D0, 1, 366}, {Y0, 2003, 2100}, {HH0, INT32_MIN, 23},
        {D1, 1, 366}, {Y1, 2003, 2100}, {HH1, INT32_MIN, 23},
    };
    for (const Bound &b : bounds) {
        const int v = qv::StrToInt(b.field->Text());
        if (v < b.low || v > b.high)
            return refuse();
    }
    return true;
}

// The window may close while a run has another folder current (the image folder while the
// converter runs): the selection belongs to the folder the program started in.
QString TMainFrm::SettingsPath() const { return startFolder_ + u'/' + kPeriodSettingsFile; }

// Writes seven lines: the mode (1 Last, 2 Last day, 3 otherwise), then D0, Y0, HH0, D1, Y1, HH1.
// LoadSettings reads them in that same order. Any exception while building or writing is reported
// as kCannotWrite in Status.
void TMainFrm::SaveSettings()
{
    try {
        // With no button checked the mode is written as 3.
        const int mode = Last->Checked() ? 1 : LastDay->Checked() ? 2 : 3;
        qv::StringList settings;
        // Fields are saved as integers re-formatted, so an HH0 of "05" is stored and later
        // restored as "5".
        settings.Add(qv::IntToStr(mode));
        for (qv::ComboBox *c : {D0, Y0, HH0, D1, Y1, HH1})
            settings.Add(qv::IntToStr(qv::StrToInt(c->Text())));
        // Written beside and renamed over the old file, so a failed write keeps it whole; a
        // link at its name (the user's own file) is written through.
        settings.SaveToFileAtomic(SettingsPath(), qv::AtLink::Follow);
    } catch (const std::exception &) {
        Status->Lines().Add(kCannotWrite);
    }
}

void TMainFrm::LoadSettings()
{
    try {
        qv::StringList settings;
        // Read from the start folder, not the current directory.
        settings.LoadFromFile(SettingsPath());
        // Indexing through line turns a file shorter than seven lines into an exception instead of
        // an out-of-range read.
        auto line = [&settings](int i) -> const QString & {
            if (i >= settings.Count())
                throw std::runtime_error("the settings file ends early");
            return settings[i];
        };
        const int mode = qv::StrToInt(line(0));
        // A mode that names none of the three buttons is a damaged file: nothing of it is
        // taken, so the window opens as it does without one.
        if (mode < 1 || mode > 3)
            throw std::runtime_error("the settings file names no period mode");
        // Set only after the mode passes its check. A valid mode in a file that ends early has
        // already changed the buttons and the boxes before the missing line when the throw comes.
        Last->SetChecked(mode == 1);
        LastDay->SetChecked(mode == 2);
        Period->SetChecked(mode == 3);
        int i = 1;
        for (qv::ComboBox *c : {D0, Y0, HH0, D1, Y1, HH1})
            c->SetText(line(i++));
    } catch (const std::exception &) {
        // Any failure, including a missing file, adds only this line; the other controls keep what
        // they had.
        Status->Lines().Add(kCannotLoad);
    }
}

// ErrorFlag is also public, so this setter and ErrorFound are not its only access.
void TMainFrm::SetErrorFlag(bool value) { ErrorFlag = value; }
bool TMainFrm::ErrorFound() const { return ErrorFlag; }
