// The option dialogs of the correction-error and protection-level runs and the warning box:
// their controls and captions, how they close, the receiver-file row with its file dialog,
// and the receiver line that the dialogs give.
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "launchers/Warn.h"
#include "tests/launcher_dialogs/FileDialogUserInterface.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

QString LabelText(QWidget *form, const char *name) {
    auto *label = form->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// Shows the form modally and lets act close it; returns the modal result.
int ShowAndClose(qv::Form &form, const std::function<void()> &act) {
    // A zero-delay timer with the form as context fires only once ExecModal's event loop is
    // running, so act runs while the dialog is shown; if the form is destroyed first, the call is
    // dropped.
    QTimer::singleShot(0, &form, act);
    // A fault that leaves the form open must not hang the suite.
    QTimer::singleShot(3000, &form, [&form] { form.hide(); });
    return form.ExecModal();
}

// Runs through the four correction dialogs, which share one layout: five empty edit rows with
// caption and unit labels, no approach-mode radios, OK as the default button, and the config and
// process lists hidden.
TEST(OptionDialogs, CorrectionDialogsOfferPositionMaskAndTimeStepEmptyAndHideTheirLists) {
    const struct {
        std::function<TOptionDialog *()> make;
        const char *name, *caption, *configList, *processList;
    } cases[] = {
        {[] { return new TFrmIONOAnalysis(nullptr); }, "FrmIONOAnalysis",
         "Ionospheric Error Correction Analysis", "IONOconfig", "processIONOlist"},
        {[] { return new TFrmTROPOAnalysis(nullptr); }, "FrmTROPOAnalysis",
         "Tropospheric Error Correction Analysis", "TROPOconfig", "processTROPOlist"},
        {[] { return new TFrmVARSAnalysis(nullptr); }, "FrmVARSAnalysis",
         "Residual Error Correction Analysis", "VARSconfig", "processVARSlist"},
        {[] { return new TFrmTCORAnalysis(nullptr); }, "FrmTCORAnalysis", "Total Error Correction Analysis",
         "TCORconfig", "processTCORlist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The factory returns a raw new pointer; the unique_ptr takes ownership so each dialog is
        // deleted at the end of its iteration.
        std::unique_ptr<TOptionDialog> d(c.make());
        EXPECT_EQ(d->objectName(), c.name);
        EXPECT_EQ(d->Caption(), c.caption);
        EXPECT_EQ(d->Client()->size(), QSize(350, 225));
        EXPECT_EQ(LabelText(d.get(), "Label1"), "User Postion");
        EXPECT_TRUE(d->Label1->font().bold());
        const struct {
            QLineEdit *edit;
            const char *label, *labelText, *unit, *unitText;
        } rows[] = {
            {d->Latitude, "Label2", "Latitude :", "Label10", "Degrees"},
            {d->Longitude, "Label3", "Longitude :", "Label11", "Degrees"},
            {d->Altitude, "Label4", "Altitude :", "Label12", "Meters"},
            {d->MaskAngle, "Label6", "Mask Angle :", "Label7", "Degrees"},
            {d->TimeStep, "Label8", "Time Step :", "Label9", "Seconds"},
        };
        // Each edit's y is compared with the one before it, so Latitude, Longitude, Altitude,
        // MaskAngle and TimeStep must stand strictly lower in that order.
        QWidget *previous = nullptr;
        for (const auto &r : rows) {
            ASSERT_NE(r.edit, nullptr);
            EXPECT_EQ(r.edit->text(), "");
            EXPECT_EQ(LabelText(d.get(), r.label), r.labelText);
            EXPECT_EQ(LabelText(d.get(), r.unit), r.unitText);
            if (previous) {
                EXPECT_GT(r.edit->y(), previous->y()) << "rows from top to bottom in tab order";
            }
            previous = r.edit;
        }
        // These dialogs have no approach mode, so both radio pointers must stay null rather than
        // point at hidden controls.
        EXPECT_EQ(d->PARadioButton, nullptr);
        EXPECT_EQ(d->NPARadioButton, nullptr);
        EXPECT_EQ(d->Button1->text(), "OK");
        // isDefault makes Enter in any edit trigger OK, which the close test relies on.
        EXPECT_TRUE(d->Button1->isDefault());
        EXPECT_EQ(d->Button2->text(), "Cancel");
        EXPECT_EQ(d->ConfigList().objectName(), c.configList);
        EXPECT_EQ(d->ProcessList().objectName(), c.processList);
        // isVisible is false for every widget of an unshown window, so the lists are checked for
        // being hidden only after show.
        d->show();
        EXPECT_FALSE(d->ConfigList().isVisible());
        EXPECT_FALSE(d->ProcessList().isVisible());
        for (QWidget *w : d->Client()->findChildren<QWidget *>())
            if (w->isVisible()) {
                // QRect(QPoint(), size) is the parent's own rectangle in the same coordinates as
                // the child's geometry, so a control cut off by its parent fails here and is named
                // by its object name.
                EXPECT_TRUE(QRect(QPoint(), w->parentWidget()->size()).contains(w->geometry()))
                    << w->objectName().toStdString();
            }
    }
}

// The position flag stands for latitude, mask angle and the approach radios, and the source flag
// for the source radio group and its label. For example, XPL has both, SI only position, and
// XPLMAP only source; all three share the time step and the receiver-file row.
TEST(OptionDialogs, ReceiverFileDialogsHaveTheirOwnControlSets) {
    const struct {
        std::function<TReceiverFileDialog *()> make;
        const char *name, *caption;
        QSize client;
        bool position, source;
        const char *configList, *processList;
    } cases[] = {
        {[] { return new TFrmXPLAnalysis(nullptr); },
         "FrmXPLAnalysis",
         "XPL Analysis",
         {367, 439},
         true,
         true,
         "XPLconfig",
         "processXPLlist"},
        {[] { return new TFrmSIAnalysis(nullptr); },
         "FrmSIAnalysis",
         "XPL XPE Analysis",
         {367, 350},
         true,
         false,
         "SIconfig",
         "processSIlist"},
        {[] { return new TFrmXPLMAPAnalysis(nullptr); },
         "FrmXPLMAPAnalysis",
         "XPL MAP Analysis",
         {363, 217},
         false,
         true,
         "XPLMAPconfig",
         "processXPLMAPlist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TReceiverFileDialog> d(c.make());
        EXPECT_EQ(d->objectName(), c.name);
        EXPECT_EQ(d->Caption(), c.caption);
        EXPECT_EQ(d->Client()->size(), c.client);
        // An absent control set must show as null pointers, so the flags are compared with pointer
        // presence.
        EXPECT_EQ(d->Latitude != nullptr, c.position);
        EXPECT_EQ(d->MaskAngle != nullptr, c.position);
        EXPECT_EQ(d->PARadioButton != nullptr, c.position);
        EXPECT_EQ(d->RadioGroup1 != nullptr, c.source);
        EXPECT_EQ(d->Label14 != nullptr, c.source);
        ASSERT_NE(d->TimeStep, nullptr);
        EXPECT_EQ(d->TimeStep->text(), "");
        if (c.position) {
            EXPECT_EQ(LabelText(d.get(), "Label5"), "Approach Mode : ");
            EXPECT_EQ(d->PARadioButton->text(), "PA - Precision Approach");
            EXPECT_EQ(d->NPARadioButton->text(), "NPA - Non Precision Approach");
            EXPECT_FALSE(d->PARadioButton->Checked());
            EXPECT_FALSE(d->NPARadioButton->Checked());
            // Both radios start unchecked; clicking NPA and then PA must leave only PA checked.
            d->NPARadioButton->click();
            d->PARadioButton->click();
            EXPECT_FALSE(d->NPARadioButton->Checked()) << "the two radios exclude each other";
        }
        if (c.source) {
            EXPECT_EQ(LabelText(d.get(), "Label14"), "Analysis Using:");
            EXPECT_EQ(d->RadioGroup1->Item(0)->text(), "Tarsel - YUMA files ");
            EXPECT_EQ(d->RadioGroup1->Item(1)->text(), "Receiver File");
            // Item 0, the YUMA-file source, is chosen when the dialog is built.
            EXPECT_EQ(d->RadioGroup1->ItemIndex(), 0);
            // Equal y positions mean the two items sit side by side rather than stacked.
            EXPECT_EQ(d->RadioGroup1->Item(0)->y(), d->RadioGroup1->Item(1)->y()) << "two columns";
        }
        EXPECT_EQ(LabelText(d.get(), "Label13"), "Receiver File Location: ");
        EXPECT_EQ(d->BrowseRxFile->text(), "");
        EXPECT_EQ(d->BrowseButton1->text(), "Browse ...");
        EXPECT_EQ(d->OpenDialog1.Title, "Select Receiver File");
        // Filter index 1 is the first filter, the Septentrio one, as the browse test shows.
        EXPECT_EQ(d->OpenDialog1.FilterIndex, 1);
        EXPECT_EQ(d->ConfigList().objectName(), c.configList);
        EXPECT_EQ(d->ProcessList().objectName(), c.processList);
        d->show();
        EXPECT_FALSE(d->ConfigList().isVisible());
        // Only the client's direct children are checked here, against the client's own size.
        for (QWidget *w : d->Client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) {
                EXPECT_TRUE(QRect(QPoint(), d->Client()->size()).contains(w->geometry()))
                    << w->objectName().toStdString();
            }
    }
}

TEST(OptionDialogs, OkEnterCancelTheCloseBoxAndEscGiveTheirResults) {
    // One dialog is shown again for each case, so it must reopen cleanly after every way of
    // closing.
    TFrmXPLAnalysis d(nullptr);
    const struct {
        const char *how;
        std::function<void()> act;
        int result;
    } cases[] = {
        {"OK", [&] { d.Button1->click(); }, qv::mrOk},
        {"Cancel", [&] { d.Button2->click(); }, qv::mrCancel},
        {"close box", [&] { d.close(); }, qv::mrCancel},
        {"Enter in an edit", [&] { QTest::keyClick(d.Latitude, Qt::Key_Return); }, qv::mrOk},
        {"Enter on the focused Cancel button",
         [&] {
             // Enter on a focused button that is not the default presses that button, so the
             // result is Cancel rather than OK.
             d.Button2->setFocus();
             QTest::keyClick(d.Button2, Qt::Key_Return);
         },
         qv::mrCancel},
        {"Esc, then the close box",
         [&] {
             // The close after Esc keeps this case from waiting on the three-second safety timer;
             // whether Esc alone closed the dialog is checked separately below.
             QTest::keyClick(d.Latitude, Qt::Key_Escape);
             if (d.isVisible())
                 d.close();
         },
         qv::mrCancel},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Focus is set before showing, so Latitude holds it when the window opens.
        d.Latitude->setFocus();
        EXPECT_EQ(ShowAndClose(d,
                               [&] {
                                   // The dialog is made the active window before the action, so
                                   // that keyboard handling happens in the window under test.
                                   d.activateWindow();
                                   c.act();
                               }),
                  c.result);
        // Each case must leave the dialog hidden, ready for the next showing.
        EXPECT_FALSE(d.isVisible());
    }

    // Esc itself, not the close box after it, ends this showing.
    bool openAfterEsc = true;
    ShowAndClose(d, [&] {
        d.Latitude->setFocus();
        QTest::keyClick(d.Latitude, Qt::Key_Escape);
        // Visibility is sampled right after Esc, before the fallback close can hide the form.
        openAfterEsc = d.isVisible();
        if (openAfterEsc)
            d.close();
    });
    EXPECT_FALSE(openAfterEsc);
}

TEST(OptionDialogs, SourceChoiceEnablesTheReceiverRowAndKeepsItsText) {
    for (bool map : {false, true}) {
        SCOPED_TRACE(map ? "map" : "XPL");
        std::unique_ptr<TReceiverFileDialog> d(
            map ? static_cast<TReceiverFileDialog *>(new TFrmXPLMAPAnalysis(nullptr))
                : new TFrmXPLAnalysis(nullptr));
        // The edit, the Browse button and Label13 must always agree; the edit's state is returned.
        auto rowEnabled = [&] {
            const bool e = d->BrowseRxFile->isEnabled();
            EXPECT_EQ(d->BrowseButton1->isEnabled(), e);
            EXPECT_EQ(d->Label13->isEnabled(), e);
            return e;
        };
        d->RadioGroup1Click(d->RadioGroup1); // as the run applies it after creating the dialog
        EXPECT_FALSE(rowEnabled());
        // Item 1, Receiver File, enables the row.
        d->RadioGroup1->Item(1)->click();
        EXPECT_TRUE(rowEnabled());
        d->BrowseRxFile->setText("/data/rx.gps");
        // Going back to YUMA files disables the row but keeps the path typed into it.
        d->RadioGroup1->Item(0)->click();
        EXPECT_FALSE(rowEnabled());
        EXPECT_EQ(d->BrowseRxFile->text(), "/data/rx.gps");
        // No item chosen changes nothing.
        d->RadioGroup1->SetItemIndex(-1);
        // With index -1 the click handler leaves the row as it was, still disabled.
        d->RadioGroup1Click(d->RadioGroup1);
        EXPECT_FALSE(rowEnabled());
    }
    // SI has no source choice, so its row is always enabled and a receiver file is always
    // required.
    TFrmSIAnalysis si(nullptr);
    EXPECT_TRUE(si.BrowseRxFile->isEnabled());
    EXPECT_TRUE(si.ReceiverFileRequired());
}

TEST(OptionDialogs, BrowseFillsThePathAndRemembersTheFilterCancelChangesNothing) {
    // Each Browse click is recorded as a prompt and answered by the next answer, a path paired
    // with the filter index chosen; an empty path stands for a cancelled dialog.
    FileDialogUserInterface ui;
    qv::ScopedUserInterface scope(ui);
    TFrmSIAnalysis d(nullptr);
    d.BrowseRxFile->setText("typed");

    ui.answers = {{"", 2}}; // cancelled under the NovAtel filter
    d.BrowseButton1->click();
    // One Browse click gives exactly one prompt.
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(ui.prompts[0].title, "Select Receiver File");
    EXPECT_EQ(ui.prompts[0].filters,
              QStringList(
                  {"Septentrio PolarX 2 Receiver File (*.01_ *.02_ *.03_ *.04_ *.05_ *.06_ *.07_ *.08_ *.09_ "
                   "*.10_ PLRX* *.sbf)",
                   "Novatel OEM Receiver File (*.gps)"}));
    EXPECT_EQ(ui.prompts[0].filterIndex, 1);
    EXPECT_EQ(d.BrowseRxFile->text(), "typed");
    EXPECT_EQ(d.ReceiverLine(), QString("sbf://typed"));

    ui.answers = {{"/data/oem/rx0450.gps", 2}};
    d.BrowseButton1->click();
    EXPECT_EQ(d.BrowseRxFile->text(), "/data/oem/rx0450.gps");
    EXPECT_EQ(d.ReceiverLine(), QString("oem:///data/oem/rx0450.gps"));
    // The next file dialog opens under the filter last confirmed; a path typed afterwards
    // keeps it.
    d.BrowseRxFile->setText("/data/other.bin");
    EXPECT_EQ(d.ReceiverLine(), QString("oem:///data/other.bin"));
    ui.answers = {{"", 1}};
    d.BrowseButton1->click();
    // The previous cancel under filter 1 did not replace the confirmed filter 2, so the dialog
    // reopened at 2.
    EXPECT_EQ(ui.prompts.back().filterIndex, 2);
    EXPECT_EQ(d.BrowseRxFile->text(), "/data/other.bin");

    // Confirming under filter 1 switches the prefix back to sbf.
    ui.answers = {{"/data/sbf/PLRX0450.06_", 1}};
    d.BrowseButton1->click();
    EXPECT_EQ(d.ReceiverLine(), QString("sbf:///data/sbf/PLRX0450.06_"));
    d.BrowseRxFile->clear();
    // An empty row gives no line at all, since this dialog always requires the file.
    EXPECT_EQ(d.ReceiverLine(), std::nullopt) << "the XPL/XPE run always needs the file";
}

TEST(OptionDialogs, ReceiverLineOfTheSourceDialogsFollowsTheChosenSource) {
    TFrmXPLAnalysis d(nullptr);
    // The source radio starts on YUMA files.
    EXPECT_EQ(d.ReceiverLine(), QString("")) << "YUMA files and an empty row: an empty line";
    d.RadioGroup1->Item(1)->click();
    // With Receiver File chosen and the row empty there is no line.
    EXPECT_EQ(d.ReceiverLine(), std::nullopt);
    d.BrowseRxFile->setText("/data/PLRX0450.06_");
    // No filter was confirmed, so the first filter's sbf prefix is used.
    EXPECT_EQ(d.ReceiverLine(), QString("sbf:///data/PLRX0450.06_"));
    d.RadioGroup1->Item(0)->click();
    // Once YUMA files is chosen again, the line is the bare path, still present in the disabled
    // row.
    EXPECT_EQ(d.ReceiverLine(), QString("/data/PLRX0450.06_")) << "the path left in the row, without prefix";
}

TEST(OptionDialogs, OptionsGoIntoTheControlsTheDialogHas) {
    // The options are strings per field plus two mode flags; SetOptions fills the controls the
    // dialog has and Options reads them back.
    qv::runs::ModuleOptions o;
    o.latitude = "1";
    o.longitude = "2";
    o.altitude = "3";
    o.maskAngle = "4";
    o.timeStep = "5";
    o.npa = true;
    TFrmSIAnalysis si(nullptr);
    si.SetOptions(o);
    const qv::runs::ModuleOptions back = si.Options();
    EXPECT_EQ(QStringList({back.latitude, back.longitude, back.altitude, back.maskAngle, back.timeStep}),
              QStringList({"1", "2", "3", "4", "5"}));
    // Only npa was set, so pa reads back false.
    EXPECT_FALSE(back.pa);
    EXPECT_TRUE(back.npa);
    o.npa = false; // a mode that is neither clears both
    si.SetOptions(o);
    EXPECT_FALSE(si.PARadioButton->Checked());
    EXPECT_FALSE(si.NPARadioButton->Checked());

    // XPLMAP has no position controls, so only the time step takes its value and latitude reads
    // back empty.
    TFrmXPLMAPAnalysis map(nullptr);
    map.SetOptions(o);
    EXPECT_EQ(map.TimeStep->text(), "5");
    EXPECT_EQ(map.Options().latitude, "");
}

TEST(WarningBox, SaysTheReceiverFileIsMissingAndEveryWayOfClosingGivesCancel) {
    TWarning w(nullptr);
    EXPECT_EQ(w.Caption(), "Warning");
    // The width may grow to fit the text but the height is fixed at 127.
    EXPECT_GE(w.Client()->width(), 308);
    EXPECT_EQ(w.Client()->height(), 127);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.WarningLabel1->text(), "The Receiver File Location cannot be empty");
    EXPECT_EQ(w.WarningOKButton1->text(), "OK");
    EXPECT_TRUE(w.WarningOKButton1->isDefault());
    EXPECT_EQ(w.Image1->size(), QSize(33, 37));
    EXPECT_FALSE(w.Image1->pixmap().isNull());

    const std::function<void()> closings[] = {
        [&] { w.WarningOKButton1->click(); },
        [&] { QTest::keyClick(w.WarningOKButton1, Qt::Key_Return); },
        [&] { w.close(); },
    };
    // Every way of closing gives Cancel, the OK button included.
    for (const auto &close : closings)
        EXPECT_EQ(ShowAndClose(w, close), qv::mrCancel);
}

TEST(WarningBox, ShowsItsWholeTextInTheFontInUse) {
    TWarning w(nullptr);
    const QFont standard = w.font();
    QFont large = standard, wide = standard;
    large.setPointSize(16);
    wide.setLetterSpacing(QFont::PercentageSpacing, 150);
    // The standard font comes last again, to check that the layout recovers after the larger
    // fonts.
    for (const QFont &font : {standard, large, wide, standard}) {
        w.setFont(font);
        SCOPED_TRACE(font.toString().toStdString());
        const QLabel &label = *w.WarningLabel1;
        const QFontMetrics metrics(label.font());
        // horizontalAdvance is the width of the whole text in the label's own font, so the label
        // must be at least that wide.
        EXPECT_GE(label.width(), metrics.horizontalAdvance(label.text()));
        EXPECT_GE(label.height(), metrics.height());
        const QRect client = w.Client()->rect();
        EXPECT_TRUE(client.contains(label.geometry())) << label.geometry().right() << " " << client.right();
        EXPECT_TRUE(client.contains(w.WarningOKButton1->geometry()));
        EXPECT_GT(w.WarningOKButton1->y(), label.geometry().bottom());
        // The OK button's centre must be within one pixel of the client's centre, allowing for
        // rounding when the width difference is odd.
        EXPECT_LE(std::abs(w.WarningOKButton1->geometry().center().x() - client.center().x()), 1);
    }
    // Back in the standard font, the client returns to its fixed height.
    EXPECT_EQ(w.Client()->height(), 127);
}

} // namespace
