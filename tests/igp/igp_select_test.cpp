// The IGP selection dialog: reading the IGP list band by band, the enabling rules of its
// check boxes, the warning before the monitoring-status analysis, and the selected IGPs it
// writes; the warning box itself; the IGP list the build lays out in the working folder.
#include "launchers/FormIGPSelect.h"
#include "launchers/IGPAnalysiswarn.h"
#include "shell/QVMainForm.h"
#include "tests/platform_gui/RecordingUserInterface.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// gtest finds this overload for QString, so failed comparisons show the text in quotes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The number of IGPs the dialog expects in each of the 11 bands. Band 9 must hold 192 labels: with
// 191, OK refuses with "191 IGPs in band 9".
constexpr auto kSizes = TFrmIGPSelect::kBandSizes;

// "b<band>-<index>" labels, sizes[band] of them per band, bands separated by one empty line.
QByteArray IgpList(const std::array<int, 11> &sizes, const char *eol = "\r\n")
{
    QByteArray text;
    for (int band = 0; band < 11; ++band) {
        if (band > 0)
            text += eol;
        for (int i = 0; i < sizes[band]; ++i)
            text += QStringLiteral("b%1-%2").arg(band).arg(i).toLatin1() + eol;
    }
    return text;
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so it never matches the empty content that OK writes
    // when nothing is selected.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::array<int, 11> Counts(const TFrmIGPSelect &dialog)
{
    std::array<int, 11> counts{};
    for (int band = 0; band < 11; ++band)
        counts[band] = dialog.BandList(band)->count();
    return counts;
}

// Also keeps the class of each form shown modally, which may be gone when it is looked at.
struct ModalRecorder : RecordingUserInterface {
    QStringList modalClasses;
    int ShowModal(qv::Form &form) override
    {
        modalClasses << form.metaObject()->className();
        // The base class still records the form and gives the answer the test set, so modalForms
        // and modalAnswer keep working.
        return RecordingUserInterface::ShowModal(form);
    }
};

// Uses a bare main window with no application forms. For the test's length the global MainFrm
// points at it, and TearDown clears the global so no later test sees a deleted window.
struct IgpSelectTest : ::testing::Test {
    QTemporaryDir workDir;
    QString previousDir = QDir::currentPath();
    ModalRecorder ui;
    qv::ScopedUserInterface scope{ui};
    std::unique_ptr<TMainFrm> main;

    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));
        main = std::make_unique<TMainFrm>(nullptr);
        MainFrm = main.get();
    }
    void TearDown() override
    {
        main.reset();
        MainFrm = nullptr;
        QDir::setCurrent(previousDir);
    }

    // An ASSERT inside this void helper returns only from the helper. The test goes on and fails
    // later, when the dialog cannot read the list.
    static void WriteList(const QByteArray &text)
    {
        QFile f(QStringLiteral("igplist.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A dialog over a complete list (plus extra labels in band 0).
    std::unique_ptr<TFrmIGPSelect> CompleteDialog(int extraInBand0 = 0)
    {
        auto sizes = kSizes;
        sizes[0] += extraInBand0;
        WriteList(IgpList(sizes));
        return std::make_unique<TFrmIGPSelect>(main.get());
    }
    QStringList Status() const { return main->Status->Lines().Strings(); }
};

TEST_F(IgpSelectTest, BandListsAreFilledFromTheListGroupsSeparatedByEmptyLines)
{
    const QByteArray complete = IgpList(kSizes);
    QByteArray twoEmptyAfterBand3 = complete;
    // b3-200 is the last label of band 3. Doubling the line break after it adds a second empty
    // line, so band 4 reads nothing and bands 5 to 10 receive the old bands 4 to 9.
    twoEmptyAfterBand3.replace("b3-200\r\n", "b3-200\r\n\r\n");
    // The ten separators plus this trailing one make eleven empty lines. Reading stops there, so
    // "after the last band" is never added.
    QByteArray elevenEmpty = complete + "\r\nafter the last band\r\n";
    const struct {
        const char *name;
        QByteArray text;
        std::array<int, 11> counts;
        int band, index;
        QString label; // one label to look at
    } cases[] = {
        {"complete list, CR LF", complete, kSizes, 10, 191, "b10-191"},
        {"complete list, LF", IgpList(kSizes, "\n"), kSizes, 8, 0, "b8-0"},
        {"two empty lines leave band 4 empty and shift the later bands",
         twoEmptyAfterBand3,
         {201, 201, 201, 201, 0, 201, 201, 201, 201, 200, 192},
         5, 0, "b4-0"},
        {"the eleventh empty line ends the reading", elevenEmpty, kSizes, 10, 191, "b10-191"},
        {"a line of blanks is a label", "  \r\nb0-1\r\n\r\nb1-0\r\n",
         {2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, "  "},
        {"the end of the file leaves the later bands empty", "x\r\n\r\ny\r\n",
         {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, "y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteList(c.text);
        TFrmIGPSelect dialog(main.get());
        EXPECT_EQ(Counts(dialog), c.counts);
        // Guards the item() call below, which would otherwise reach past the end of the list.
        ASSERT_LT(c.index, dialog.BandList(c.band)->count());
        EXPECT_EQ(dialog.BandList(c.band)->item(c.index)->text(), c.label);
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(IgpSelectTest, StartsWithNothingTickedAndOnlyCancelEnabled)
{
    auto dialog = CompleteDialog();
    EXPECT_EQ(dialog->Caption(), "IGP Selection Window");
    EXPECT_EQ(dialog->Client()->size(), QSize(365, 621));
    const QWidget *boxes[] = {dialog->RadioButton1, dialog->RadioButton2, dialog->RadioButton3};
    const QStringList captions = {"Monitoring Status of IGPs", "GIVE Values at Selected IGPs", "Iono 3D map"};
    for (int i = 0; i < 3; ++i) {
        // The boxes are reached as QWidget and cast back, so their caption and state can be read.
        auto *box = static_cast<const QCheckBox *>(boxes[i]);
        EXPECT_EQ(box->text(), captions[i]);
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
    }
    EXPECT_EQ(dialog->Label1->text(),
              "Select the IGPs where the GIVE values have to be computed  ( longitude, latitude )");
    EXPECT_FALSE(dialog->Label1->isEnabled());
    for (int band = 0; band < 11; ++band) {
        QListWidget *list = dialog->BandList(band);
        EXPECT_EQ(list->objectName(), QStringLiteral("Band%1").arg(band));
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->size(), QSize(75, 105));
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_TRUE(QRect(QPoint(), dialog->Client()->size()).contains(list->geometry()));
        // The band labels are numbered two above their band: band 0 has Label2, and band 10 has
        // Label12.
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("Label%1").arg(band + 2));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Band %1").arg(band));
        EXPECT_FALSE(label->isEnabled());
    }
    EXPECT_EQ(dialog->Button1->text(), "OK");
    EXPECT_TRUE(dialog->Button1->isDefault());
    EXPECT_FALSE(dialog->Button1->isEnabled());
    EXPECT_EQ(dialog->Button2->text(), "Cancel");
    EXPECT_TRUE(dialog->Button2->isEnabled());
    // The selected-IGP list widget starts hidden.
    EXPECT_TRUE(dialog->selectedlst->isHidden());
}

TEST_F(IgpSelectTest, OkIsEnabledExactlyWhileABoxIsTickedAndTheListsFollowTheGiveBox)
{
    // Ticking the map box shows the warning. Answering mrIgnore continues past it, so the tick
    // stands.
    ui.modalAnswer = qv::mrIgnore; // Continue in the warning
    auto dialog = CompleteDialog();
    QCheckBox *map = dialog->RadioButton1, *give = dialog->RadioButton2, *iono = dialog->RadioButton3;
    const struct {
        QCheckBox *box;
        bool checked;
        bool ok, lists;
    } steps[] = {
        {iono, true, true, false},  {give, true, true, true},   {iono, false, true, true},
        {give, false, false, false}, {map, true, true, false},   {give, true, true, true},
        {map, false, true, true},    {give, false, false, false},
    };
    // The item is selected while the lists are still disabled, to show that later enabling and
    // disabling never clears it.
    dialog->Band2->item(7)->setSelected(true);
    for (const auto &s : steps) {
        SCOPED_TRACE(s.box->text().toStdString() + (s.checked ? " ticked" : " cleared"));
        // Each step changes the box's state, so every tick and clear takes effect before the
        // checks below.
        s.box->setChecked(s.checked);
        EXPECT_EQ(dialog->Button1->isEnabled(), s.ok);
        EXPECT_EQ(dialog->Label1->isEnabled(), s.lists);
        for (int band = 0; band < 11; ++band)
            EXPECT_EQ(dialog->BandList(band)->isEnabled(), s.lists);
        EXPECT_EQ(dialog->Label12->isEnabled(), s.lists);
    }
    // Clearing the GIVE box keeps the selection.
    EXPECT_TRUE(dialog->Band2->item(7)->isSelected());
    // Continuing past the warning writes nothing to the status lines.
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(IgpSelectTest, TheMonitoringStatusWarningCancelsTheTickOrLetsItStand)
{
    const QStringList cancelLines = {"", "------- 'Monitoring Status of IGPs' Analysis Process is Cancelled ------", ""};
    const struct {
        const char *name;
        int answer;
        bool alsoIono;
        bool ticked, ok;
        QStringList status;
    } cases[] = {
        {"Cancel, nothing else ticked", qv::mrCancel, false, false, false, cancelLines},
        {"Cancel, Iono 3D ticked", qv::mrCancel, true, false, true, cancelLines},
        {"Continue", qv::mrIgnore, false, true, true, {}},
        {"close box", qv::mrCancel, false, false, false, cancelLines},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        main->Status->Lines().Clear();
        ui.modalForms.clear();
        ui.modalClasses.clear();
        ui.modalAnswer = c.answer;
        auto dialog = CompleteDialog();
        // Ticked first, so that when the warning cancels the map tick, the 3-D box alone keeps OK
        // enabled.
        dialog->RadioButton3->setChecked(c.alsoIono);
        dialog->RadioButton1->setChecked(true);

        // Exactly one modal form, the warning, is shown for the tick.
        ASSERT_EQ(ui.modalClasses, QStringList{"TIGPAnalysiswarning"});
        const qv::Form *warning = ui.modalForms[0];
        EXPECT_EQ(dialog->RadioButton1->isChecked(), c.ticked);
        EXPECT_EQ(dialog->Button1->isEnabled(), c.ok);
        EXPECT_EQ(Status(), c.status);
        // A cancelled warning is gone at once; a continued one stays with the dialog.
        const bool kept = dialog->findChildren<qv::Form *>().contains(warning);
        EXPECT_EQ(kept, c.ticked);
        // The global holds the warning only while a continued warning lives.
        EXPECT_EQ(IGPAnalysiswarning, c.ticked ? warning : nullptr);
        dialog.reset();
        EXPECT_EQ(IGPAnalysiswarning, nullptr) << "the variable never outlives its warning";
    }
    // Ticking again shows a new warning.
    ui.modalForms.clear();
    ui.modalAnswer = qv::mrCancel;
    auto dialog = CompleteDialog();
    dialog->RadioButton1->setChecked(true);
    dialog->RadioButton1->setChecked(true);
    EXPECT_EQ(ui.modalForms.size(), 2u);
}

TEST_F(IgpSelectTest, OkWritesTheSelectedLabelsBandByBandInListOrder)
{
    const struct {
        const char *name;
        std::vector<std::pair<int, int>> selected; // band, index
        QByteArray file;
    } cases[] = {
        {"first and last IGP of band 10", {{10, 191}, {10, 0}}, "b10-0\r\nb10-191\r\n"},
        {"bands in order whatever the selection order",
         {{9, 3}, {0, 5}, {7, 200}, {8, 199}},
         "b0-5\r\nb7-200\r\nb8-199\r\nb9-3\r\n"},
        {"labels beyond a band's IGPs are never written", {{0, 201}, {0, 203}, {1, 0}}, "b1-0\r\n"},
        {"nothing selected", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Band 0 gets three labels beyond its 201 IGPs (indices 201 to 203), which must never
        // reach the file.
        auto dialog = CompleteDialog(3);
        // The GIVE box is ticked only to enable the lists for selection.
        dialog->RadioButton2->setChecked(true);
        for (auto [band, index] : c.selected)
            dialog->BandList(band)->item(index)->setSelected(true);
        // Selections made under the GIVE box are written also once only Iono 3D is ticked.
        dialog->RadioButton2->setChecked(false);
        dialog->RadioButton3->setChecked(true);
        dialog->Button1->click();
        EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
        EXPECT_EQ(dialog->ModalResult(), qv::mrOk);
        // One CR LF-ended label per selected IGP. With nothing selected the file exists but is
        // empty, which is why ReadFile reports a missing file as "<missing>".
        EXPECT_EQ(ReadFile("selected_igp.txt"), c.file);
        EXPECT_EQ(dialog->ModuleWords(), QStringList{"IONO3D"});
    }
}

TEST_F(IgpSelectTest, ADamagedListOrAFailedWriteKeepsTheDialogOpenWithAClearMessage)
{
    // No igplist.txt: the dialog opens with empty lists after the error box.
    {
        // With no igplist.txt, construction reports a single error that names the file, and all
        // eleven lists stay empty.
        TFrmIGPSelect dialog(main.get());
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors[0].contains("igplist.txt")) << ui.errors[0].toStdString();
        EXPECT_EQ(Counts(dialog), (std::array<int, 11>{}));
        dialog.RadioButton3->setChecked(true);
        dialog.Button1->click();
        ASSERT_EQ(ui.errors.size(), 2);
        // OK checks the band sizes and names the first short band: band 0, because every band is
        // empty.
        EXPECT_TRUE(ui.errors[1].contains("band 0")) << ui.errors[1].toStdString();
        // mrNone keeps the dialog open, and nothing is written.
        EXPECT_EQ(dialog.ModalResult(), qv::mrNone);
        EXPECT_FALSE(QFile::exists("selected_igp.txt"));
    }
    // A band short of its IGPs names the band and writes nothing.
    ui.errors.clear();
    auto sizes = kSizes;
    // Only band 9 is one IGP short. The error gives both the count and the band.
    sizes[9] = 191;
    WriteList(IgpList(sizes));
    {
        TFrmIGPSelect dialog(main.get());
        dialog.RadioButton2->setChecked(true);
        dialog.Band0->item(0)->setSelected(true);
        dialog.Button1->click();
        ASSERT_EQ(ui.errors.size(), 1);
        EXPECT_TRUE(ui.errors[0].contains("191 IGPs in band 9")) << ui.errors[0].toStdString();
        EXPECT_EQ(dialog.ModalResult(), qv::mrNone);
        EXPECT_FALSE(QFile::exists("selected_igp.txt"));
    }
    // A file that cannot be written: the dialog stays; once it can, OK writes each IGP once.
    ui.errors.clear();
    auto dialog = CompleteDialog();
    // A directory with the file's name makes opening the file for writing fail.
    ASSERT_TRUE(QDir().mkdir("selected_igp.txt"));
    dialog->RadioButton2->setChecked(true);
    dialog->Band4->item(10)->setSelected(true);
    dialog->Band6->item(0)->setSelected(true);
    dialog->Button1->click();
    EXPECT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(dialog->ModalResult(), qv::mrNone);
    ASSERT_TRUE(QDir().rmdir("selected_igp.txt"));
    // Once the directory is removed, the same dialog succeeds, and each selected label appears
    // once.
    dialog->Button1->click();
    EXPECT_EQ(dialog->ModalResult(), qv::mrOk);
    EXPECT_EQ(ReadFile("selected_igp.txt"), "b4-10\r\nb6-0\r\n");
}

TEST_F(IgpSelectTest, EnterPressesOkOnlyWhileItIsEnabledAndCancelEndsWithoutWriting)
{
    // One dialog is shared by all cases, and each case runs another modal loop on it. The OK case
    // comes last, because after it selected_igp.txt exists.
    auto dialog = CompleteDialog();
    const struct {
        const char *how;
        std::function<void()> act;
        int result;
    } cases[] = {
        {"Enter with nothing ticked, then Cancel",
         [&] {
             // Return on a band list does nothing while OK is disabled, so the dialog stays open
             // until Cancel.
             QTest::keyClick(dialog->Band0, Qt::Key_Return);
             EXPECT_TRUE(dialog->isVisible());
             dialog->Button2->click();
         },
         qv::mrCancel},
        {"close box", [&] { dialog->close(); }, qv::mrCancel},
        {"Enter on the focused Cancel button with a box ticked",
         [&] {
             dialog->RadioButton3->setChecked(true);
             // The window is activated so that the key presses reach the focused control.
             dialog->activateWindow();
             dialog->Button2->setFocus();
             QTest::keyClick(dialog->Button2, Qt::Key_Return);
         },
         qv::mrCancel},
        {"Enter with Iono 3D ticked",
         [&] {
             dialog->RadioButton3->setChecked(true);
             dialog->activateWindow();
             dialog->RadioButton3->setFocus();
             QTest::keyClick(dialog->RadioButton3, Qt::Key_Return);
         },
         qv::mrOk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // The action runs once the modal loop has started. The 5-second hide ends a loop that the
        // action failed to close.
        QTimer::singleShot(0, dialog.get(), c.act);
        QTimer::singleShot(5000, dialog.get(), [&] { dialog->hide(); });
        EXPECT_EQ(dialog->ExecModal(), c.result);
        // Only an ending with OK writes the selection file.
        EXPECT_EQ(QFile::exists("selected_igp.txt"), c.result == qv::mrOk);
    }
}

TEST_F(IgpSelectTest, ModuleWordsFollowTheTickedBoxesInAFixedOrder)
{
    // Continue past the warning that the map tick shows.
    ui.modalAnswer = qv::mrIgnore;
    const struct {
        bool map, give, iono;
        QStringList words;
    } cases[] = {
        {true, true, true, {"IGPMAP", "GIVEVALUES", "IONO3D"}},
        {true, true, false, {"IGPMAP", "GIVEVALUES"}},
        {true, false, true, {"IGPMAP", "IONO3D"}},
        {false, true, true, {"GIVEVALUES", "IONO3D"}},
        {true, false, false, {"IGPMAP"}},
        {false, true, false, {"GIVEVALUES"}},
        {false, false, true, {"IONO3D"}},
    };
    for (const auto &c : cases) {
        auto dialog = CompleteDialog();
        // Ticked in the reverse order: the words keep theirs.
        dialog->RadioButton3->setChecked(c.iono);
        dialog->RadioButton2->setChecked(c.give);
        dialog->RadioButton1->setChecked(c.map);
        EXPECT_EQ(dialog->ModuleWords(), c.words);
    }
}

TEST(IgpAnalysisWarning, ShowsItsLinesAndEndsWithContinueCancelOrEnter)
{
    TIGPAnalysiswarning warning(nullptr);
    // Checks the warning's fixed texts and layout. Label3's text is only required to be non-empty.
    EXPECT_EQ(warning.Caption(), "IGP Analysis warning");
    EXPECT_EQ(warning.Client()->size(), QSize(408, 183));
    EXPECT_EQ(warning.Label1->text(), "Selecting this option of \"Monitoring Status of IGPs\" ");
    EXPECT_EQ(warning.Label2->text(), "for an analysis period of more than 2 hours ");
    EXPECT_FALSE(warning.Label3->text().isEmpty());
    EXPECT_EQ(warning.Label4->text(), "This function needs atleast 230 MB on the Hard Disk for each analysed hour.");
    // Every direct child of the client area must lie fully inside it, so no control is clipped.
    for (QWidget *w : warning.Client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(QRect(QPoint(), warning.Client()->size()).contains(w->geometry())) << w->objectName().toStdString();
    const QImage sign = warning.Image1->pixmap().toImage();
    ASSERT_FALSE(sign.isNull());
    // The top-left pixel of the sign must be fully transparent.
    EXPECT_EQ(qAlpha(sign.pixel(0, 0)), 0) << "transparent ground";
    EXPECT_EQ(warning.ContinueButton1->text(), "Continue");
    EXPECT_EQ(warning.WarningOKButton1->text(), "Cancel");
    // Cancel is the default button, so Return pressed anywhere other than on Continue ends the box
    // with mrCancel.
    EXPECT_TRUE(warning.WarningOKButton1->isDefault());

    // Each case on a new box, as every tick of the box shows one.
    const struct {
        const char *how;
        std::function<void(TIGPAnalysiswarning &)> act;
        int result;
    } cases[] = {
        {"Continue", [](TIGPAnalysiswarning &w) { w.ContinueButton1->click(); }, qv::mrIgnore},
        {"Cancel", [](TIGPAnalysiswarning &w) { w.WarningOKButton1->click(); }, qv::mrCancel},
        {"Enter",
         [](TIGPAnalysiswarning &w) {
             // Keys go to the control that has the focus when the box opens.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
             // The control that has the focus when the box opens is the default Cancel, so this
             // Return yields mrCancel.
             QTest::keyClick(w.focusWidget(), Qt::Key_Return);
         },
         qv::mrCancel},
        {"Enter on the focused Continue button",
         [](TIGPAnalysiswarning &w) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
             w.ContinueButton1->setFocus();
             // Return on the focused Continue button presses Continue, which gives mrIgnore.
             QTest::keyClick(w.ContinueButton1, Qt::Key_Return);
         },
         qv::mrIgnore},
        {"close box", [](TIGPAnalysiswarning &w) { w.close(); }, qv::mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh box is made for each case and run modally. The 0-delay timer performs the
        // action, and the 5-second one ends a loop that the action failed to close.
        TIGPAnalysiswarning box(nullptr);
        QTimer::singleShot(0, &box, [&] { c.act(box); });
        QTimer::singleShot(5000, &box, [&] { box.hide(); });
        EXPECT_EQ(box.ExecModal(), c.result);
    }
}

// The list the build lays out: every band with its IGPs in the order of the SBAS band
// definitions, as the dialog reads it.
TEST_F(IgpSelectTest, InstalledListHoldsTheIgpsOfEveryBand)
{
    const QString installed = qEnvironmentVariable("QV_WORKDIR") + "/igplist.txt";
    ASSERT_TRUE(QFile::exists(installed)) << installed.toStdString();
    ASSERT_TRUE(QFile::copy(installed, "igplist.txt"));
    // The installed list must use CR LF only: after every CR LF is removed, no bare line feed
    // remains.
    EXPECT_TRUE(ReadFile("igplist.txt").endsWith("\r\n"));
    EXPECT_FALSE(ReadFile("igplist.txt").replace("\r\n", "").contains('\n'));
    TFrmIGPSelect dialog(main.get());
    EXPECT_TRUE(ui.errors.isEmpty());
    // The installed list has exactly the band sizes the dialog expects, with no error reported.
    EXPECT_EQ(Counts(dialog), kSizes);
    const struct {
        int band, igp; // IGP numbers count from 1
        const char *label;
    } landmarks[] = {
        {0, 1, "-180, -75"},  {0, 28, "-180, 85"},  {0, 29, "-175, -55"}, {0, 51, "-175, 55"},
        {0, 52, "-170, -75"}, {0, 201, "-145, 55"}, {1, 1, "-140, -85"},  {1, 28, "-140, 75"},
        {2, 51, "-90, -75"},  {2, 78, "-90, 85"},   {3, 51, "-50, -85"},  {3, 78, "-50, 75"},
        {4, 101, "0, -75"},   {4, 128, "0, 85"},
        {5, 101, "40, -85"},  {6, 178, "90, 85"},   {7, 151, "130, -85"}, {8, 1, "140, -75"},
        {8, 200, "175, 55"},  {9, 1, "-180, 60"},   {9, 72, "175, 60"},   {9, 73, "-180, 65"},
        {9, 108, "170, 65"},  {9, 181, "-180, 85"}, {9, 192, "150, 85"},  {10, 1, "-180, -60"},
        {10, 180, "170, -75"}, {10, 181, "-170, -85"}, {10, 192, "160, -85"},
    };
    for (const auto &l : landmarks) {
        SCOPED_TRACE(testing::Message() << "band " << l.band << " IGP " << l.igp);
        // Landmark numbers count from 1, while list rows count from 0.
        EXPECT_EQ(dialog.BandList(l.band)->item(l.igp - 1)->text(), l.label);
    }
    for (int band = 0; band < 11; ++band) {
        QSet<QString> seen;
        for (int i = 0; i < dialog.BandList(band)->count(); ++i)
            seen.insert(dialog.BandList(band)->item(i)->text());
        // Duplicates collapse in the set, so a set smaller than the band size means a label
        // appears twice in that band.
        EXPECT_EQ(seen.size(), kSizes[band]) << "band " << band << " lists an IGP twice";
    }
}

} // namespace
