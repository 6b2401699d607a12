// The protection-level, XPL/XPE and availability-map runs from the button to the viewer:
// the dialog set up and pre-filled, the receiver line of process.lst, the warning box that
// ends a run without its receiver file, the working folder that a file dialog may move,
// and the fixed graphs stamped, shown and ticked.
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "launchers/Warn.h"
#include "tests/correction_runs/OptionRunFixture.h"

namespace {

using ProtectionLevelRuns = OptionRunFixture;

// The 15 graphs the SI module is arranged to draw; every one must come out stamped.
const QStringList kSiGraphs = {
    "QV_SI.png",
    "QV_SI_Horizontal.png",
    "QV_SI_Vertical.png",
    "QV_SI_METRICS_Horizontal.png",
    "QV_SI_METRICS_Vertical.png",
    "QV_SI_CDF_Horizontal.png",
    "QV_SI_CDF_Vertical.png",
    "QV_SI_PDF_Horizontal.png",
    "QV_SI_PDF_Vertical.png",
    "QV_SI_HIST_Horizontal.png",
    "QV_SI_HIST_Vertical.png",
    "QV_SI_VPL_VNSE_Time.png",
    "QV_SI_HPL_HNSE_Time.png",
    "QV_SI_Stanford_Vertical.png",
    "QV_SI_Stanford_Horizontal.png",
};

// Whether the graph carries the notice: the converted copy was stamped, so it differs from
// a fresh conversion of the same picture.
bool Stamped(const QString &bmp) {
    // A missing or unreadable BMP counts as not stamped.
    QImage image(QStringLiteral("img/") + bmp);
    if (image.isNull())
        return false;
    // Any pixel other than dark cyan makes the image differ. Converting to RGB32 first keeps a
    // mere format difference from making QImage's comparison unequal.
    QImage plain(image.size(), QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    return image.convertToFormat(QImage::Format_RGB32) != plain;
}

TEST_F(ProtectionLevelRuns, XplRunWritesTheReceiverLineAndShowsItsThreeGraphs) {
    // The previous run's file, written with NPA, and graphs of an earlier map run (one of
    // them not converted), whose names the protection-level patterns also match.
    qv::runs::ModuleOptions previous;
    // These values come back through the dialog's Options(); npa set to true must also come back
    // as the NPA choice.
    previous.latitude = "40.0";
    previous.longitude = "-3.7";
    previous.altitude = "650";
    previous.maskAngle = "10";
    previous.timeStep = "1";
    previous.npa = true;
    WriteFile(
        "QV_XPL.cfg",
        (qv::runs::ConfigFileLines(qv::runs::ModuleConfig::XPL, previous, "h.test").join("\r\n") + "\r\n")
            .toLatin1());
    // A converted map graph and, on the next line, an unconverted one; the XPL run must leave both
    // in place.
    WriteFile("img/QV_XPL_MAP_APV1.png.bmp", "map graph");
    WriteFile("img/QV_XPL_MAP_Vertical_Avg.png", "map graph the converter could not copy");
    // The three graphs that the XPL module is arranged to draw.
    Module("QV_XPL", {"QV_XPL_Horizontal.png", "QV_XPL_Vertical.png", "QV_XPL_VH.png"});
    // Ticked beforehand; afterward only the item of the graph shown may stay ticked.
    FrmViewer->VerticalProtectionLevel1->SetChecked(true);

    QString caption;
    bool rowEnabled = true;
    qv::runs::ModuleOptions prefilled;
    ui_.onModal = [&](qv::Form &form) {
        // A dynamic_cast to a reference throws std::bad_cast if the modal form is not the XPL
        // dialog.
        auto &d = dynamic_cast<TFrmXPLAnalysis &>(form);
        caption = d.Caption();
        // True if any of the three widgets is enabled, so false means the whole receiver-file row
        // is disabled.
        rowEnabled = d.BrowseRxFile->isEnabled() || d.BrowseButton1->isEnabled() || d.Label13->isEnabled();
        prefilled = d.Options();
        // Switching from the pre-filled NPA to PA must reach the configuration file as "mode =
        // PA".
        d.PARadioButton->click();
        return int(qv::mrOk);
    };
    MainFrm->BtnXPL->click();

    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    EXPECT_EQ(caption, "Protection Level Analysis");
    EXPECT_FALSE(rowEnabled) << "YUMA files chosen: the receiver-file row starts disabled";
    EXPECT_EQ(QStringList({prefilled.latitude, prefilled.longitude, prefilled.altitude, prefilled.maskAngle,
                           prefilled.timeStep}),
              QStringList({"40.0", "-3.7", "650", "10", "1"}));
    EXPECT_FALSE(prefilled.pa);
    EXPECT_TRUE(prefilled.npa);

    // YUMA files and an empty row: the period line, then an empty line.
    EXPECT_EQ(FileBytes("QV_XPL.process"), kPeriodLine + "\r\n");
    const QByteArray cfg = FileBytes("QV_XPL.seen");
    // Matching the comment line and the mode line together also pins the mode line to the line
    // after that comment.
    EXPECT_TRUE(cfg.contains("\r\n# receiver approach mode. NPA or PA\r\nmode = PA\r\n"))
        << cfg.toStdString();
    EXPECT_EQ(FileBytes("QV_XPL.args"), "\n");
    // The map run's results are not the XPL run's to delete.
    EXPECT_EQ(FileBytes("img/QV_XPL_MAP_APV1.png.bmp"), "map graph");
    EXPECT_TRUE(Exists("img/QV_XPL_MAP_Vertical_Avg.png"));

    // For each graph, chopped(4) strips ".bmp" to get the PNG, which must be gone once its BMP is
    // stamped.
    for (const char *graph : {"QV_XPL_Horizontal.png.bmp", "QV_XPL_Vertical.png.bmp", "QV_XPL_VH.png.bmp"}) {
        EXPECT_TRUE(Stamped(graph)) << graph;
        EXPECT_FALSE(Exists((QString("img/") + graph).chopped(4))) << graph;
    }
    EXPECT_FALSE(Exists("img/QV_XPL_VH.png"));
    EXPECT_TRUE(FrmViewer->MnuViews_XPL->Visible());
    EXPECT_TRUE(FrmViewer->isVisible());
    EXPECT_EQ(FrmViewer->windowTitle(), "Horizontal and Vertical Protection Levels");
    // The caption names the combined graph, so its item is the one left ticked.
    EXPECT_TRUE(FrmViewer->HorandVerProtectionLevel1->Checked()) << "the item of the graph shown";
    EXPECT_FALSE(FrmViewer->VerticalProtectionLevel1->Checked());
    EXPECT_EQ(Tail(int(kCompletedWithGraph.size())), kCompletedWithGraph) << StatusText().toStdString();
}

TEST_F(ProtectionLevelRuns, XplXpeRunPassesItsAnalysesAndTicksTheHorizontalStanfordDiagram) {
    Module("QV_SI", kSiGraphs);
    FrmViewer->HorizontalSafetyIndex1->SetChecked(true); // a leaf of another group, ticked by the user
    ui_.onModal = [&](qv::Form &form) {
        auto &d = dynamic_cast<TFrmSIAnalysis &>(form);
        EXPECT_EQ(d.Caption(), "XPL XPE Analysis");
        EXPECT_TRUE(d.BrowseRxFile->isEnabled());
        d.BrowseRxFile->setText("/data/PLRX0450.06_");
        return int(qv::mrOk);
    };
    MainFrm->SafetyIndexAnalysis1->trigger();

    // The SI run passes its analyses to the module as arguments on one line.
    EXPECT_EQ(FileBytes("QV_SI.args"), "SI METRICS CDF PDF HIST STANFORD XPLXNSE\n");
    EXPECT_EQ(FileBytes("QV_SI.process"), kPeriodLine + "sbf:///data/PLRX0450.06_\r\n");
    const QStringList cfg = QString::fromLatin1(FileBytes("QV_SI.seen")).split("\r\n");
    // Splitting 54 CR LF-ended lines gives 55 pieces.
    EXPECT_EQ(cfg.size(), 55) << "no approach chosen: 54 lines without the mode line";
    for (const QString &png : kSiGraphs)
        EXPECT_TRUE(Stamped(png + ".bmp")) << png.toStdString();
    EXPECT_EQ(FrmViewer->windowTitle(), "Horizontal Stanford Diagram");
    EXPECT_TRUE(FrmViewer->HorizontalStanford1->Checked());
    // Both the diagram's item and its group item are ticked, and the leaf of the other group keeps
    // the user's tick.
    EXPECT_TRUE(FrmViewer->StanfordDiagram1->Checked());
    EXPECT_TRUE(FrmViewer->HorizontalSafetyIndex1->Checked());
    EXPECT_TRUE(FrmViewer->MnuViews_SI->Visible());
    // Only the SI menu is shown; the XPL menu stays hidden.
    EXPECT_FALSE(FrmViewer->MnuViews_XPL->Visible());
}

TEST_F(ProtectionLevelRuns, MissingReceiverFileShowsTheWarningAndEndsTheRunAsCancelled) {
    struct Case {
        const char *name;
        qv::SpeedButton *TMainFrm::*button;
        const char *module;
        // Sets up the dialog so that a receiver file is required but the field stays empty; the
        // XPL/XPE dialog needs no change.
        std::function<void(qv::Form &)> fill;
    };
    const Case cases[] = {
        {"XPL/XPE, empty row", &TMainFrm::BtnSI, "QV_SI", [](qv::Form &) {}},
        {"XPL, receiver file chosen but empty", &TMainFrm::BtnXPL, "QV_XPL",
         [](qv::Form &f) { dynamic_cast<TFrmXPLAnalysis &>(f).RadioGroup1->Item(1)->click(); }},
        {"map, receiver file chosen but empty", &TMainFrm::BtnXPLMAP, "QV_XPL_MAP",
         [](qv::Form &f) { dynamic_cast<TFrmXPLMAPAnalysis &>(f).RadioGroup1->Item(1)->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cfg = QString(c.module) + ".cfg";
        WriteFile("process.lst", "earlier\r\n");
        WriteFile(cfg, "earlier\r\n");
        QFile::remove("download-ran");
        Module(c.module, {});
        MainFrm->Status->Lines().Clear();
        // Cleared so that the count of 2 below is exactly the run's dialog plus the warning box.
        ui_.modalForms.clear();
        QString warning;
        QWidget *warningOwner = nullptr;
        ui_.onModal = [&](qv::Form &form) {
            // The warning box is answered with Cancel; any other form is the run's dialog, which
            // is filled and accepted.
            if (auto *box = dynamic_cast<TWarning *>(&form)) {
                EXPECT_EQ(box, Warning);
                warning = box->WarningLabel1->text();
                warningOwner = box->parentWidget();
                return int(qv::mrCancel);
            }
            c.fill(form);
            return int(qv::mrOk);
        };
        (MainFrm->*c.button)->click();
        ui_.onModal = nullptr;

        EXPECT_EQ(ui_.modalForms.size(), 2u);
        EXPECT_EQ(warning, "The Receiver File Location cannot be empty");
        EXPECT_EQ(warningOwner, MainFrm);
        // The box's global is null once the run is over.
        EXPECT_EQ(Warning, nullptr) << "the warning box is destroyed";
        EXPECT_EQ(Status(), kCancelled);
        // Neither file is rewritten, so the check for an empty receiver field comes before any
        // file is written.
        EXPECT_EQ(FileBytes("process.lst"), "earlier\r\n");
        EXPECT_EQ(FileBytes(cfg), "earlier\r\n");
        EXPECT_FALSE(Exists("download-ran"));
        EXPECT_FALSE(Exists(QString(c.module) + ".args"));
    }
}

TEST_F(ProtectionLevelRuns, FileDialogMovingTheWorkingFolderNeverMovesTheRunsFiles) {
    // The folder the file prompt moves into and where the receiver file lies.
    ASSERT_TRUE(QDir().mkdir("receiver"));
    const QString working = QDir::currentPath();
    Module("QV_XPL_MAP",
           {"QV_XPL_MAP_APV1.png", "QV_XPL_MAP_Vertical_Avg.png", "QV_XPL_MAP_Horizontal_Avg.png"});
    WriteFile("img/QV_XPL_VH.png.bmp", "XPL graph");
    // Changes the current folder while the prompt is open, so the run has to restore it.
    ui_.whilePrompting = [] { QDir::setCurrent("receiver"); };

    // Cancel after choosing a file: the working folder is back, nothing is written.
    ui_.answers = {{working + "/receiver/rx0450.gps", 2}};
    ui_.onModal = [](qv::Form &form) {
        auto &d = dynamic_cast<TFrmXPLMAPAnalysis &>(form);
        d.RadioGroup1->Item(1)->click();
        d.BrowseButton1->click();
        return int(qv::mrCancel);
    };
    MainFrm->BtnXPLMAP->click();
    // The working folder is back even though the dialog was cancelled.
    EXPECT_EQ(QDir::currentPath(), working);
    EXPECT_EQ(Status(), kCancelled);
    EXPECT_FALSE(Exists("process.lst"));

    // OK after choosing a NovAtel file: the files land in the working folder and the module
    // runs there.
    MainFrm->Status->Lines().Clear();
    ui_.answers = {{working + "/receiver/rx0450.gps", 2}};
    QString timeStep;
    ui_.onModal = [&](qv::Form &form) {
        auto &d = dynamic_cast<TFrmXPLMAPAnalysis &>(form);
        // Read before any edit, so it shows what was pre-filled from the file written below.
        timeStep = d.TimeStep->text();
        d.RadioGroup1->Item(1)->click();
        d.BrowseButton1->click();
        d.TimeStep->setText("120");
        return int(qv::mrOk);
    };
    // A six-line file with only threads and time_step; the run must still write the full
    // configuration, with time_step replaced by the typed 120.
    WriteFile("QV_XPL_MAP.cfg", "[processing]\r\n# x\r\nthreads = 1\r\n\r\n# y\r\ntime_step = 300\r\n");
    MainFrm->BtnXPLMAP->click();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    EXPECT_EQ(QDir::currentPath(), working);
    EXPECT_EQ(timeStep, "300") << "pre-filled from the short file: the time step alone";
    EXPECT_FALSE(Exists("receiver/process.lst"));
    EXPECT_EQ(FileBytes("QV_XPL_MAP.process"),
              kPeriodLine + "oem://" + working.toLatin1() + "/receiver/rx0450.gps\r\n");
    const QStringList cfg = QString::fromLatin1(FileBytes("QV_XPL_MAP.seen")).split("\r\n");
    // 64 pieces, so the run wrote 63 lines.
    ASSERT_EQ(cfg.size(), 64);
    EXPECT_EQ(cfg[5], "time_step = 120");
    // "mode = PA" is written although this dialog never clicks the PA button.
    EXPECT_EQ(cfg[8], "mode = PA");
    EXPECT_TRUE(Exists("img/QV_XPL_VH.png.bmp")) << "the map's patterns do not match the XPL graphs";
    EXPECT_TRUE(Stamped("QV_XPL_MAP_Horizontal_Avg.png.bmp"));
    // The first of the three map graphs decides the caption and the ticked item.
    EXPECT_EQ(FrmViewer->windowTitle(), "APV1 Availability Graph");
    EXPECT_TRUE(FrmViewer->APV1Availability1->Checked());
    EXPECT_TRUE(FrmViewer->MnuViews_XPLMAP->Visible());
}

TEST_F(ProtectionLevelRuns, ModuleThatDrawsNothingStillCompletesWithTheErrorLinesOfTheFirstGraph) {
    // With nothing drawn, the XPL menu is still shown and its item ticked, but the viewer stays
    // hidden.
    Module("QV_XPL", {});
    ui_.onModal = [](qv::Form &) { return int(qv::mrOk); };
    MainFrm->BtnXPL->click();
    EXPECT_TRUE(FrmViewer->MnuViews_XPL->Visible());
    EXPECT_FALSE(FrmViewer->isVisible());
    EXPECT_TRUE(FrmViewer->HorandVerProtectionLevel1->Checked());
    EXPECT_EQ(Tail(6),
              QStringList({"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", "",
                           "", "-------ANALYSIS COMPLETED ------", ""}))
        << StatusText().toStdString();
}

} // namespace
