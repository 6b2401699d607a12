// Start-up and the main window's controls, menus and quitting.
#include "launchers/FormFCDFAnalysis.h"
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTIMEOUTAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "launchers/IGPAnalysiswarn.h"
#include "launchers/Warn.h"
#include "shell/AboutBox.h"
#include "shell/Startup.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"
#include "tests/shell/ShellFixture.h"

#include <QGuiApplication>
#include <QTimer>

namespace {

// Ends a message loop that a fault would leave running.
struct LoopDeadline {
    // Owning the timer ties the deadline to the struct's scope: a test whose loop ends in time
    // destroys the timer, and with it the pending timeout, before it fires.
    QTimer timer;
    LoopDeadline()
    {
        timer.setSingleShot(true);
        // Exit code 99 ends a stuck loop after ten seconds, and the test's check that the run
        // returned 0 then fails instead of the test program hanging.
        QObject::connect(&timer, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        timer.start(10000);
    }
};

using StartUp = ShellFixture;

// The inner block bounds the application's life, so the checks after it see what its destruction
// did to the global form variables.
TEST_F(StartUp, CreatesTheSeventeenFormsInOrderAndShowsOnlyTheMainWindow)
{
    {
        qv::Application app;
        CreateForms(app);
        // The list fixes the creation order; ASSERT_EQ compares it with app.Forms() element by
        // element, so a form created out of turn or an extra form fails here.
        const std::vector<qv::Form *> expected = {
            MainFrm,           FrmViewer,       AboutBox,          PleaseWait,         AddCopyright,
            Imagecopy,         FrmXPLAnalysis,  Warning,           FrmTROPOAnalysis,   FrmIONOAnalysis,
            FrmVARSAnalysis,   FrmTCORAnalysis, FrmTIMEOUTAnalysis, FrmFCDFAnalysis,   FrmSIAnalysis,
            IGPAnalysiswarning, FrmXPLMAPAnalysis,
        };
        ASSERT_EQ(app.Forms(), expected);
        for (qv::Form *f : expected)
            ASSERT_NE(f, nullptr);
        // MainFrm, first in the list, must be the form the application reports as its main form.
        EXPECT_EQ(app.MainForm(), MainFrm);

        QStringList shownAtStart;
        // A zero-delay single shot runs only once app.Run() has entered its message loop, so
        // visibility is sampled after start-up has shown its windows; the Quit click then lets Run
        // return.
        QTimer::singleShot(0, [&] {
            for (qv::Form *f : app.Forms())
                if (f->isVisible())
                    shownAtStart.append(f->objectName());
            MainFrm->BtnQuitClick(MainFrm->BtnQuit);
        });
        // Declared just before Run so it guards that loop; if Quit did not end it, Run returns 99
        // and the next check fails.
        LoopDeadline deadline;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(shownAtStart, QStringList({"MainFrm"}));
    }
    // The application destroyed its forms and cleared their variables.
    EXPECT_EQ(MainFrm, nullptr);
    EXPECT_EQ(FrmViewer, nullptr);
    EXPECT_EQ(FrmXPLMAPAnalysis, nullptr);
}

TEST_F(StartUp, ProgramRunsUntilTheMainWindowClosesEvenWithTheViewerOpen)
{
    // Both files are written, with CR LF endings, into the fixture's working folder before
    // start-up; the PRN line of the first must reach the combo box.
    WriteFile("Tarsel_download.cfg", "127.0.0.1\r\nPRN124\r\n0\r\n");
    WriteFile("frmwrk.cnf", "2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
    QString prn;
    // Runs inside RunQuorvel's loop: it reads the PRN, opens the viewer, then leaves through the
    // File menu, so RunQuorvel returning 0 shows that the open viewer did not keep the program
    // running.
    QTimer::singleShot(0, [&] {
        prn = MainFrm->PRNComboBox->Text();
        MainFrm->BtnViewerClick(MainFrm->BtnViewer);
        // File "Exit" takes the window's close path.
        MainFrm->MnuExit->trigger();
    });
    LoopDeadline deadline;
    EXPECT_EQ(RunQuorvel(), 0);
    EXPECT_EQ(prn, "PRN124");
    // The run must leave frmwrk.cnf exactly as written, line endings included.
    EXPECT_EQ(ReadFile("frmwrk.cnf"), "2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(qv::ApplicationTitle(), kApplicationTitle);
    // A display name set for the application is added by the desktop to every window's
    // caption; the title must not become one, so each caption reads exactly as set.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

using MainWindow = ShellFixture;

TEST_F(MainWindow, WindowGeometryAndBorder)
{
    TMainFrm &f = Open();
    EXPECT_EQ(f.Caption(), "Quorvel v2.0");
    // The client area, not the frame around it, is 450 by 600.
    EXPECT_EQ(f.Client()->size(), QSize(450, 600));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(f.minimumSize(), f.maximumSize()); // not resizable
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(f.font().pixelSize(), 11);

    // Each control's rectangle relative to its parent as left, top, width, height; the class name
    // streamed into a failure shows which row differed.
    const std::pair<QWidget *, QRect> places[] = {
        {f.ToolBar1, {0, 0, 450, 29}},      {f.GroupBox1, {12, 40, 425, 175}},
        {f.GroupBox2, {12, 232, 425, 57}},  {f.Status, {12, 320, 425, 249}},
        {f.StatusBar2, {0, 581, 450, 19}},  {f.SelectedPRN, {368, 32, 17, 17}},
        {f.Image1, {248, 56, 119, 44}},     {f.Image2, {208, 24, 195, 24}},
    };
    for (const auto &[control, rect] : places)
        EXPECT_EQ(control->geometry(), rect) << control->metaObject()->className();
    // Only position and width are checked for the combo box and the labels; their heights are left
    // unchecked.
    EXPECT_EQ(f.PRNComboBox->pos(), QPoint(175, 20));
    EXPECT_EQ(f.PRNComboBox->width(), 75);
    EXPECT_EQ(f.Label1->pos(), QPoint(120, 24));
    EXPECT_EQ(f.Label2->pos(), QPoint(12, 304));
    EXPECT_TRUE(f.Label2->font().bold());
    // SelectedPRN has a fixed place above yet must start hidden.
    EXPECT_FALSE(f.SelectedPRN->isVisible());
    EXPECT_TRUE(f.Status->isReadOnly());
    EXPECT_FALSE(f.Image1->pixmap().isNull());
    EXPECT_FALSE(f.StatusBar2->PanelText(0).isEmpty());
}

TEST_F(MainWindow, ToolButtonsInOrderWithTheirHintsAndGlyphs)
{
    TMainFrm &f = Open();
    // One expected tool button: the object, its hint text and its width in pixels; every button is
    // 25 high at top 2.
    struct Row {
        qv::SpeedButton *button;
        const char *hint;
        int width;
    };
    const Row rows[] = {
        {f.BtnMTDistrib, "MT Distribution Analysis", 25},
        {f.BtnMTRefresh, "MT Refresh Rate Analysis", 25},
        {f.BtnMsgGaps, "Message Loss Analysis", 25},
        {f.BtnIGPs, "IONO Analysis...", 25},
        {f.BtnUDRE, "UDRE & FC Analysis...", 25},
        {f.BtnMonitor, "Satellite Monitoring Status", 25},
        {f.BtnLTC, "Satellite Long Term Corrections", 25},
        {f.BtnFCDF, "Fast Corrections Degradation Factors", 25},
        {f.BtnTIMEOUT, "Fast Corrections Timeout Analysis", 25},
        {f.BtnIONO, "Ionospheric Error Analysis", 25},
        {f.BtnTROPO, "Troposheric Error Analysis", 25},
        {f.BtnVARS, "Residual Error Analysis", 25},
        {f.BtnTCOR, "Total Corrections Analysis", 21},
        {f.BtnXPL, "XPL Analysis", 25},
        {f.BtnSI, "XPL XPE Analysis", 25},
        {f.BtnXPLMAP, "Availability Map Analysis", 25},
        {f.BtnViewer, "Previous Graphic Output", 25},
        {f.BtnQuit, "Quit Quorvel", 25},
    };
    // Asserting the count first keeps the indexing of Buttons()[i] below in range.
    ASSERT_EQ(f.ToolBar1->Buttons().size(), std::size(rows));
    // Buttons sit edge to edge from x 0, each starting where the previous one ended: the first
    // twelve at 25 px put BtnTCOR at 300, and BtnXPL at 321 because BtnTCOR is only 21 wide.
    int left = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.hint);
        EXPECT_EQ(f.ToolBar1->Buttons()[i], r.button);
        EXPECT_EQ(r.button->geometry(), QRect(left, 2, r.width, 25));
        EXPECT_EQ(r.button->Hint(), r.hint);
        // For every button but BtnXPLMAP the tooltip equals the hint; BtnXPLMAP must keep its hint
        // while its tooltip stays empty.
        EXPECT_EQ(r.button->toolTip(), r.button == f.BtnXPLMAP ? QString() : QString(r.hint));
        EXPECT_FALSE(r.button->icon().isNull());
        EXPECT_TRUE(r.button->isEnabled());
        left += r.width;
    }
}

TEST_F(MainWindow, MenusHoldTheirItemsInOrder)
{
    TMainFrm &f = Open();
    // Flattens a menu into its captions, with "-" for a separator, and checks along the way that
    // no item has a shortcut and each one is enabled.
    auto captions = [](QMenu *m) {
        QStringList out;
        for (QAction *a : m->actions()) {
            out.append(a->isSeparator() ? "-" : a->text());
            EXPECT_TRUE(a->shortcut().isEmpty());
            EXPECT_TRUE(a->isEnabled());
        }
        return out;
    };
    QStringList bar;
    for (QAction *a : f.MainMenu->actions())
        bar.append(a->text());
    EXPECT_EQ(bar, QStringList({"&File", "&Analysis", "&Help"}));
    EXPECT_EQ(captions(f.MnuFile), QStringList({"Clear all Previous Results...", "E&xit"}));
    EXPECT_EQ(captions(f.MnuAnalysis),
              QStringList({"MT &Distribution Analysis...", "MT &Refresh Rate Analysis...", "Message &Loss Analysis...",
                           "&IONO Analysis...", "&UDRE and Fast Correction Analysis...",
                           "Satellite &Monitoring Status...", "&Long Term Correction Analysis ...",
                           "Fast Correction Degradation Factor Analysis ...", "Fast Correction Timeout Analysis ...",
                           "Ionospheric Error Correction Analysis ...", "Tropospheric Error Correction Analysis ...",
                           "Residual Error Correction Analysis ...", "Total Error Correction Analysis ...",
                           "XPL Analysis ...", "XPL / XPE Analysis ...", "XPL Map Analysis ..."}));
    EXPECT_EQ(captions(f.MnuHelp),
              QStringList({"Quorvel &User Manual ...", "Quorvel &Brochure ...", "-", "Know more on Halcyra ...",
                           "Halcyra &Real Time Performance Monitoring ...", "Go to Tarsel ...", "-",
                           "&Disclaimer ...", "-", "Quorvel Online ...", "&Contact Quorvel Team ...",
                           "&About Quorvel ..."}));
    // Identity checks confirm that the named members are the very actions in those menu positions,
    // not just actions with matching captions.
    EXPECT_EQ(f.MnuAnalysis->actions().first(), f.MnuMTDistribution);
    EXPECT_EQ(f.MnuHelp->actions().last(), f.MnuAbout);
}

TEST_F(MainWindow, NewWindowHoldsAnEmptyRunState)
{
    TMainFrm &f = Open(false);
    EXPECT_EQ(f.Console, nullptr);
    EXPECT_FALSE(f.ErrorFound());
    // One sum checks all three counters at once.
    EXPECT_EQ(f.SigmaCount + f.SigmaTimeCount + f.IGPFrameCount, 0);
    // The file lists exist at full size from construction; index 239 is the last of 240 entries.
    EXPECT_EQ(f.SigmaFiles.size(), 240u);
    EXPECT_TRUE(f.SigmaTimeFiles[239].isEmpty());
    // The flag set through SetErrorFlag must be the one ErrorFound reads back.
    f.SetErrorFlag(true);
    EXPECT_TRUE(f.ErrorFound());
}

} // namespace
