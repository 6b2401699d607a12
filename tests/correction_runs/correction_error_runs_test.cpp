// The ionospheric, tropospheric, residual and total error runs from the button to the
// viewer: the dialog pre-filled from the previous run's file, process.lst and the
// configuration file that the module finds, the graphs listed per satellite, and the ways
// a run ends early.
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "tests/correction_runs/OptionRunFixture.h"

namespace {

using qv::runs::ModuleConfig;

// CorrectionRun holds one row per correction module: its name, its configuration layout, the
// main-form button and menu action that start it, a reader for its dialog global, the viewer menu
// and tree column that show its graphs, the viewer caption, and two flags that the tests compare
// with what the run leaves behind.
struct CorrectionRun {
    const char *name; // the module's name after "QV_"
    ModuleConfig config;
    // A pointer to member, so the same loop can click each module's button on the single MainFrm.
    qv::SpeedButton *TMainFrm::*button;
    QAction *TMainFrm::*menuItem;
    // A function instead of a stored pointer, because the global is read at different moments:
    // after OK it must still point at the shown dialog, and after Cancel it must be null.
    TOptionDialog *(*dialog)();
    qv::MenuItem *TFrmViewer::*view;
    // The viewer tree column whose visible leaves VisibleLeaves returns for this module, 7 to 10
    // in kRuns.
    int column;
    const char *caption;
    // Whether the run must create download-ran and print "downloading"; only the tropospheric row
    // is false.
    bool download;
    // Whether process.lst already exists while the dialog is open; only the ionospheric row is
    // false, and the Cancel test expects the other three rows to have replaced process.lst with
    // kPeriodLine.
    bool processListBeforeDialog;
};

// The lambdas capture nothing, so they convert to the plain function pointer that the dialog field
// needs.
const CorrectionRun kRuns[] = {
    {"IONO", ModuleConfig::IONO, &TMainFrm::BtnIONO, &TMainFrm::IonosphericErrorCorrectionAnalysis1,
     []() -> TOptionDialog * { return FrmIONOAnalysis; }, &TFrmViewer::MnuViews_IONO, 7,
     "Ionospheric Error Corrections", true, false},
    {"TROPO", ModuleConfig::TROPO, &TMainFrm::BtnTROPO, &TMainFrm::TroposphericErrorCorrectionAnalysis1,
     []() -> TOptionDialog * { return FrmTROPOAnalysis; }, &TFrmViewer::MnuViews_TROPO, 8,
     "Tropospheric Error Corrections", false, true},
    {"VARS", ModuleConfig::VARS, &TMainFrm::BtnVARS, &TMainFrm::ResidualErrorCorrectionAnalysis1,
     []() -> TOptionDialog * { return FrmVARSAnalysis; }, &TFrmViewer::MnuViews_VARS, 9,
     "Residual Error Corrections", true, true},
    {"TCOR", ModuleConfig::TCOR, &TMainFrm::BtnTCOR, &TMainFrm::TotalErrorCorrectionAnalysis1,
     []() -> TOptionDialog * { return FrmTCORAnalysis; }, &TFrmViewer::MnuViews_TCOR, 10,
     "Total Error Corrections", true, true},
};

using CorrectionErrorRuns = OptionRunFixture;

// The loop runs all four modules through the same fixture state, and SCOPED_TRACE puts the row's
// name on every failure so a failing module can be told apart.
TEST_F(CorrectionErrorRuns, RunGoesFromThePrefilledDialogThroughTheModuleToThePerSatelliteGraphs) {
    for (const CorrectionRun &r : kRuns) {
        SCOPED_TRACE(r.name);
        const QString module = QStringLiteral("QV_") + r.name;
        const QString cfg = module + ".cfg";
        // The previous run's file and graphs; the tropospheric run analyses the messages of
        // the last download.
        qv::runs::ModuleOptions previous;
        // These five values must come back as the dialog's text in this order, which the prefilled
        // check compares field by field.
        previous.latitude = "41.3879";
        previous.longitude = "2.1699";
        previous.altitude = "12.5";
        previous.maskAngle = "5";
        previous.timeStep = "30";
        // The file ends every line with CR LF. Its third argument differs from the AlmanacHost()
        // value that .seen must hold, so the check below shows that the run writes its own value
        // there instead of keeping the old file's.
        WriteFile(
            cfg,
            (qv::runs::ConfigFileLines(r.config, previous, "old.test").join("\r\n") + "\r\n").toLatin1());
        // A leftover BMP for a satellite that the new run does not draw; the run is expected to
        // delete it.
        WriteFile("img/" + module + "_PRN007.png.bmp", "old graph");
        // It names PRN120, which Tarsel_download.cfg must contain afterward, even for the
        // tropospheric run, which does not download.
        WriteFile("downloaded.lst", "PRN120_2006_045_00.ems\r\n");
        // Removed so that download-ran marks only this iteration's download.
        QFile::remove("download-ran");
        // Three PNGs are arranged, but the viewer check below expects only 005 and 120 to be
        // listed.
        Module(module, {module + "_PRN005.png", module + "_PRN120.png", module + "_PRN159.png"});
        // The status is cleared and the viewer hidden, so the checks on lines and visibility see
        // only this iteration's run.
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();

        TOptionDialog *shown = nullptr;
        QStringList prefilled;
        bool processListWhileOpen = false;
        // Records the dialog as it first appears, then edits two fields and accepts. The lambda
        // captures locals of this iteration by reference.
        ui_.onModal = [&](qv::Form &form) {
            shown = r.dialog();
            EXPECT_EQ(&form, shown) << "the dialog's global points at the dialog shown";
            EXPECT_EQ(form.parentWidget(), MainFrm);
            prefilled = {shown->Latitude->text(), shown->Longitude->text(), shown->Altitude->text(),
                         shown->MaskAngle->text(), shown->TimeStep->text()};
            // Sampled while the dialog is open; this tells the runs that write process.lst before
            // the dialog from those that write it after.
            processListWhileOpen = Exists("process.lst");
            // These edits must reach the module's configuration exactly as typed.
            shown->Latitude->setText("-33.45");
            shown->TimeStep->setText("60");
            return int(qv::mrOk);
        };
        (MainFrm->*r.button)->click();
        // Cleared so that no later modal form calls a lambda whose captured locals have gone out
        // of scope.
        ui_.onModal = nullptr;

        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        // Stops here if no dialog appeared, since the checks that follow compare against it.
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(prefilled, QStringList({"41.3879", "2.1699", "12.5", "5", "30"}));
        EXPECT_EQ(processListWhileOpen, r.processListBeforeDialog);
        EXPECT_EQ(r.dialog(), shown) << "the dialog of a completed run stays alive";

        // What the module found when it started, and its command line.
        EXPECT_EQ(FileBytes(module + ".process"), kPeriodLine);
        // The expected configuration is the previous options with the two edits, so any field the
        // run drops or alters shows up as a mismatch.
        qv::runs::ModuleOptions typed = previous;
        typed.latitude = "-33.45";
        typed.timeStep = "60";
        EXPECT_EQ(FileBytes(module + ".seen"),
                  (qv::runs::ConfigFileLines(r.config, typed, qv::runs::AlmanacHost()).join("\r\n") + "\r\n")
                      .toLatin1());
        // A single newline is an empty command line.
        EXPECT_EQ(FileBytes(module + ".args"), "\n");
        EXPECT_EQ(Exists("download-ran"), r.download);
        EXPECT_TRUE(FileBytes("Tarsel_download.cfg").contains("PRN120")) << "written also without a download";

        // The old graph is gone; the new ones are converted, listed and the PNGs removed.
        EXPECT_FALSE(Exists("img/" + module + "_PRN007.png.bmp"));
        EXPECT_TRUE(Exists("img/" + module + "_PRN005.png.bmp"));
        // The PNG must be gone once its .png.bmp copy exists.
        EXPECT_FALSE(Exists("img/" + module + "_PRN005.png"));
        // Leaves are the three digits after PRN in the graph names.
        EXPECT_EQ(VisibleLeaves(r.column), QStringList({"005", "120"}));
        EXPECT_TRUE((FrmViewer->*r.view)->Visible());
        EXPECT_TRUE(FrmViewer->isVisible());
        EXPECT_EQ(FrmViewer->windowTitle(), r.caption);
        EXPECT_EQ(FrmViewer->Img->width(), 960);
        EXPECT_EQ(FrmViewer->Img->height(), 720);
        const QStringList lines = Status();
        EXPECT_TRUE(lines.contains("Processing the Messages...."));
        EXPECT_TRUE(lines.contains("Plotting Graphs... Please Wait."));
        EXPECT_EQ(lines.contains("downloading"), r.download);
        // Tail(n) returns the last n status lines, so this checks that the run ends with the
        // completion block.
        EXPECT_EQ(Tail(int(kCompletedWithGraph.size())), kCompletedWithGraph) << StatusText().toStdString();
    }
}

TEST_F(CorrectionErrorRuns, CancelEndsTheRunAndOnlyTheRunsThatWriteFirstHaveReplacedProcessList) {
    for (const CorrectionRun &r : kRuns) {
        SCOPED_TRACE(r.name);
        const QString module = QStringLiteral("QV_") + r.name;
        // Earlier contents let the checks below tell which files the run rewrote before it was
        // cancelled.
        WriteFile("process.lst", "earlier\r\n");
        WriteFile(module + ".cfg", "earlier\r\n");
        WriteFile("img/" + module + "_PRN007.png.bmp", "old graph");
        QFile::remove("download-ran");
        // No graphs are arranged, because a cancelled run must not reach the module.
        Module(module, {});
        MainFrm->Status->Lines().Clear();
        ui_.onModal = [](qv::Form &) { return int(qv::mrCancel); };
        (MainFrm->*r.button)->click();
        ui_.onModal = nullptr;

        // The whole status must equal kCancelled, with no other line before or after it.
        EXPECT_EQ(Status(), kCancelled);
        EXPECT_EQ(r.dialog(), nullptr) << "the cancelled dialog is destroyed";
        // Runs that write process.lst before the dialog have already replaced it with kPeriodLine;
        // the ionospheric run leaves the earlier contents.
        EXPECT_EQ(FileBytes("process.lst"),
                  r.processListBeforeDialog ? kPeriodLine : QByteArray("earlier\r\n"));
        // The configuration file is never rewritten on Cancel, whichever row is running.
        EXPECT_EQ(FileBytes(module + ".cfg"), "earlier\r\n");
        // The old graph survives, so on Cancel the run stops before its graph clean-up.
        EXPECT_TRUE(Exists("img/" + module + "_PRN007.png.bmp"));
        EXPECT_FALSE(Exists("download-ran"));
        // No .args file means the module never started.
        EXPECT_FALSE(Exists(module + ".args"));
    }
}

TEST_F(CorrectionErrorRuns, MenuItemStartsTheSameRunAndEmptyFieldsAreWrittenAsEmptyValues) {
    // No graphs, so the module draws nothing and the end of the run takes its no-results path.
    Module("QV_VARS", {});
    // Accepts the dialog as it opens, without typing in any field.
    ui_.onModal = [](qv::Form &) { return int(qv::mrOk); };
    MainFrm->ResidualErrorCorrectionAnalysis1->trigger();
    // Exactly one modal form, the VARS dialog, so the menu action opens the same dialog as the
    // button.
    ASSERT_EQ(ui_.modalForms.size(), 1u);
    const QStringList seen = QString::fromLatin1(FileBytes("QV_VARS.seen")).split("\r\n");
    // 53 pieces because splitting after the final CR LF leaves one empty string at the end.
    ASSERT_EQ(seen.size(), 53) << "52 lines, each ended by CR LF";
    for (const auto &[line, text] : std::vector<std::pair<int, QString>>{{6, "time_step = "},
                                                                         {33, "warn_threshold = 14400"},
                                                                         {44, "latitude = "},
                                                                         {45, "longitude = "},
                                                                         {46, "height = "},
                                                                         {47, "elevationmask = "}})
        EXPECT_EQ(seen[line - 1], text);
    // The module ran and drew nothing: nothing is listed or shown, the run says so and
    // completes.
    EXPECT_EQ(VisibleLeaves(9), QStringList());
    EXPECT_FALSE(FrmViewer->isVisible());
    EXPECT_EQ(Tail(6), QStringList({"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", "",
                                    "", "-------ANALYSIS COMPLETED ------", ""}))
        << StatusText().toStdString();
    // No graphical-output line appears when nothing was drawn.
    EXPECT_FALSE(StatusText().contains("GRAPHICAL OUTPUT"));
}

TEST_F(CorrectionErrorRuns, RunsEndEarlyOnTheirOwnLines) {
    struct Case {
        const char *name;
        qv::SpeedButton *TMainFrm::*button;
        const char *module;
        // Runs after DownloadSucceeds and Module, so it can undo or override what they set up.
        std::function<void()> arrange;
        QStringList tail; // the last lines of Status; "before" was there before the run
        // Whether the module started; this is seen both in its .args file and in its error line in
        // Status.
        bool moduleRan;
    };
    const Case cases[] = {
        // No list of an earlier download: the tropospheric run says so and stops.
        {"tropospheric run without downloaded.lst",
         &TMainFrm::BtnTROPO,
         "QV_TROPO",
         [] { QFile::remove("downloaded.lst"); },
         {"before", "ERROR: downloaded.lst is missing or empty: no messages to analyse", "",
          "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"},
         false},
        {"download list headed by an error",
         &TMainFrm::BtnTCOR,
         "QV_TCOR",
         [] { StandIn("Tarsel_download", "printf 'ERROR: server unreachable\\r\\n' > downloaded.lst\n"); },
         {"before", "", "ERROR: server unreachable", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"},
         false},
        {"module reports an error",
         &TMainFrm::BtnIONO,
         "QV_IONO",
         [] { StandIn("QV_IONO", "echo > QV_IONO.args\necho 'ERROR: no ephemeris'\n"); },
         {"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"},
         true},
        {"module missing",
         &TMainFrm::BtnVARS,
         "QV_VARS",
         [] { QFile::remove("QV_VARS"); },
         {"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Called on every pass because the second case replaces Tarsel_download.
        DownloadSucceeds();
        // One PNG that no early end may convert to a BMP.
        Module(c.module, {QString(c.module) + "_PRN001.png"});
        c.arrange();
        MainFrm->Status->Lines().Clear();
        // "before" marks where this run's own lines begin in Tail.
        MainFrm->Status->Lines().Add("before");
        ui_.onModal = [](qv::Form &) { return int(qv::mrOk); };
        (MainFrm->*c.button)->click();
        ui_.onModal = nullptr;

        EXPECT_EQ(Tail(int(c.tail.size())), c.tail) << StatusText().toStdString();
        EXPECT_EQ(Status().contains("ERROR: no ephemeris"), c.moduleRan);
        EXPECT_EQ(Exists(QString(c.module) + ".args"), c.moduleRan);
        EXPECT_FALSE(Exists(QString("img/") + c.module + "_PRN001.png.bmp"));
        EXPECT_FALSE(FrmViewer->isVisible());
        EXPECT_TRUE(ui_.errors.isEmpty());
    }
}

TEST_F(CorrectionErrorRuns, ConfigurationFileThatCannotBeWrittenEndsTheRunWithItsLine) {
    // A non-empty folder at the configuration file's path, so the run can neither replace nor
    // write that file.
    ASSERT_TRUE(QDir().mkpath("QV_TCOR.cfg/kept"));
    Module("QV_TCOR", {});
    ui_.onModal = [](qv::Form &) { return int(qv::mrOk); };
    MainFrm->BtnTCOR->click();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    const QStringList lines = Status();
    // Exactly three lines: the error naming the file, a blank line and the footer.
    ASSERT_EQ(lines.size(), 3) << StatusText().toStdString();
    EXPECT_TRUE(lines[0].startsWith("ERROR: ") && lines[0].contains("QV_TCOR.cfg")) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
    EXPECT_FALSE(Exists("download-ran"));
    EXPECT_FALSE(Exists("QV_TCOR.args"));
    // process.lst is still written, so it comes before the configuration file in the run.
    EXPECT_EQ(FileBytes("process.lst"), kPeriodLine);
    // Unlike Cancel, a write failure after OK keeps the dialog global set.
    EXPECT_NE(FrmTCORAnalysis, nullptr) << "the dialog stays in existence";
}

} // namespace
