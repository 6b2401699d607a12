// Whole analysis runs of the program as a user starts them: the main window and the viewer
// in a working folder of their own, the download stand-in serving a sample broadcast and
// the real analysis modules, and small stand-in programs for the failures.
#include "tests/launchers/RunFixture.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <optional>
#include <unistd.h>

namespace {

using AnalysisRunEndToEnd = AnalysisRunFixture;

// Each case clicks one per-satellite button on the sample hour, then checks three things: the
// Status lines around the module's output, the graphs the module left in img, and how the viewer
// shows them.
TEST_F(AnalysisRunEndToEnd, PerSatelliteRunsGoFromTheButtonToTheViewer)
{
    // Called once before the loop, so all three cases run their modules on the same downloaded
    // hour.
    UseSampleHour();
    // module is the text the module's first output line starts with, and caption is the viewer
    // title expected. prefix and suffix go to GraphsFound, and kind goes to VisibleLeaves. ticked
    // is the item expected checked; when it is null, that check is skipped.
    struct Case {
        qv::SpeedButton *button;
        const char *module;
        const char *caption;
        qv::MenuItem *view;
        const char *prefix, *suffix;
        int kind;
        qv::MenuItem *ticked;
    };
    const Case cases[] = {
        {MainFrm->BtnUDRE, "QV_UDRE:", "UDRE & FC Analysis", FrmViewer->MnuViews_UDRE, "QV_UDRE_PRN", "_1.bmp", 2,
         FrmViewer->UDREFCs1},
        {MainFrm->BtnMonitor, "QV_MONITOR:", "Satellite Monitoring Status of all PRNs", FrmViewer->MnuViews_Monitor,
         "QV_MONITOR_PRN", ".bmp", 3, FrmViewer->AllPRNs1},
        {MainFrm->BtnLTC, "QV_LTC:", "Long Term Corrections", FrmViewer->MnuViews_LTC, "QV_LTC_PRN", "_1.bmp", 5,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        // Clearing Status and hiding the viewer first means each case sees only its own run's
        // lines, and a visible viewer afterwards proves that this run showed it.
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        c.button->click();

        const QStringList lines = Status();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("ERROR").isEmpty()) << lines.join('\n').toStdString();
        // The index must be at least 2 because the checks look at the line before it. That line
        // has to be the blank that ends the download tool's output, so the tool printed something.
        const int processing = int(lines.indexOf("Processing the Messages...."));
        ASSERT_GT(processing, 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[processing - 1], ""); // the end of the download tool's output
        EXPECT_EQ(lines[processing + 1], "");
        // The module's first line is one blank; where a read of its output ends on a line
        // end, an empty line may follow.
        EXPECT_EQ(lines[processing + 2], " ");
        const int next = lines[processing + 3].isEmpty() ? processing + 4 : processing + 3;
        EXPECT_TRUE(lines[next].startsWith(c.module)) << lines.mid(processing, 6).join("|").toStdString();
        // The size check keeps the tail comparison from reading a shorter list than
        // kCompletedWithGraph.
        ASSERT_GE(lines.size(), kCompletedWithGraph.size());
        EXPECT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph);

        // GraphsFound lists the module's graphs in img by name prefix and suffix. The sample hour
        // is expected to give at least ten.
        const QStringList graphs = GraphsFound(c.prefix, c.suffix);
        EXPECT_GE(graphs.size(), 10) << "satellites of the sample mask with data in the hour";
        // The viewer must offer one menu entry per graph found, with none missing and none extra.
        EXPECT_EQ(VisibleLeaves(c.kind), graphs);
        EXPECT_TRUE(FrmViewer->isVisible());
        EXPECT_EQ(FrmViewer->windowTitle(), c.caption);
        EXPECT_TRUE(c.view->Visible());
        EXPECT_EQ(FrmViewer->Img->Picture().Width(), 875);
        // The whole graph can be seen, on the first run of a fresh viewer as on later ones.
        EXPECT_EQ(FrmViewer->Img->size(), QSize(875, 647));
        // Both scroll bar ranges must span the full graph size (875 by 647), so every pixel of it
        // can be scrolled to.
        EXPECT_EQ(QSize(FrmViewer->HorzScrollBar.Range(), FrmViewer->VertScrollBar.Range()), QSize(875, 647));
        if (c.ticked) {
            EXPECT_TRUE(c.ticked->Checked());
        }
    }
}

// The last Status line of every run that stops on an error; the later tests share it.
const QString kNotCompleted = "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------";

// Each case puts shell scripts in place of the download tool and QV_MONITOR, then compares the
// last lines of Status after a monitoring run.
TEST_F(AnalysisRunEndToEnd, FailuresStopTheRunWithTheirOwnLines)
{
    // The shell line writes a download list that names one message file and ends the line with CR
    // LF.
    const QByteArray goodList = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    // The tail expected when the list is missing or empty: the tool's "fetching", two blanks, the
    // reason, a blank and the not-completed line.
    const QStringList noList = {"fetching", "", "", "ERROR: downloaded.lst is missing or empty: no messages to analyse",
                                "", kNotCompleted};
    struct Case {
        const char *name;
        QByteArray download, module;
        QStringList tail; // the last lines of Status
    };
    const Case cases[] = {
        {"download list reports an error", "echo fetching\nprintf 'ERROR: no messages in the period\\r\\n' > downloaded.lst\n",
         "echo QV_MONITOR: ran\n",
         {"fetching", "", "", "ERROR: no messages in the period", "", kNotCompleted}},
        {"download writes no list", "echo fetching\n", "echo QV_MONITOR: ran\n", noList},
        // Its list passes, but the run could only end NOT COMPLETED: it ends before the module.
        {"download prints an error and a good list", "echo 'ERROR: hour 05 incomplete'\n" + goodList,
         "echo QV_MONITOR: ran\n", {"ERROR: hour 05 incomplete", "", "", kNotCompleted}},
        {"download list empty", "echo fetching\n: > downloaded.lst\n", "echo QV_MONITOR: ran\n", noList},
        {"module reports an error", goodList, "echo 'ERROR: File not found, processing aborted'\n",
         {"ERROR: File not found, processing aborted", "", "", kNotCompleted}},
        {"module writes no graph", goodList, "echo QV_MONITOR: nothing to plot\n",
         {"Plotting Graphs... Please Wait.", "", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------",
          "", "", "-------ANALYSIS COMPLETED ------", ""}},
        // A crash is never taken for an hour without messages, nor for a success.
        {"module crashes before it draws", goodList, "echo 'QV_MONITOR: Reading file 1 / 1'\nkill -SEGV $$\n",
         {"QV_MONITOR: Reading file 1 / 1", "", "ERROR: QV_MONITOR ended by signal 11 (Segmentation fault)",
          "", kNotCompleted}},
        {"module crashes after it drew", goodList,
         "cp graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho 'QV_MONITOR: done'\nkill -ABRT $$\n",
         {"QV_MONITOR: done", "", "ERROR: QV_MONITOR ended by signal 6 (Aborted)", "", kNotCompleted}},
        {"module ends with a status other than 0", goodList, "echo 'QV_MONITOR: done'\nexit 3\n",
         {"QV_MONITOR: done", "", "ERROR: QV_MONITOR ended with exit status 3", "", kNotCompleted}},
        // The download is judged by its list, except when it crashed.
        {"download crashes after writing its list", goodList + "kill -KILL $$\n", "echo QV_MONITOR: ran\n",
         {"ERROR: Tarsel_download ended by signal 9 (Killed)", "", kNotCompleted}},
        {"download ends with a status other than 0 and a good list", goodList + "exit 4\n",
         "echo QV_MONITOR: ran\n", {"QV_MONITOR: ran", "", "", "Plotting Graphs... Please Wait."}},
    };
    // The "crashes after it drew" script copies graph.bmp into img, so a real 875 by 647 graph is
    // on hand before any case runs.
    WriteModuleGraph(QSize(875, 647));
    ASSERT_TRUE(QFile::copy("module_graph.bmp", "graph.bmp"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both programs are replaced in every case, so nothing one case's scripts set up leaks
        // into the next.
        StandIn("Tarsel_download", c.download);
        StandIn("QV_MONITOR", c.module);
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        MainFrm->BtnMonitor->click();
        QStringList lines = Status();
        ASSERT_GE(lines.size(), c.tail.size()) << lines.join('\n').toStdString();
        // Either line means the run went on to the end.
        const bool completes = lines.contains("GRAPHICAL OUTPUT FULLY PRODUCED.") ||
                               lines.contains("-------ANALYSIS COMPLETED ------");
        // Three kinds of case. A tail naming ANALYSIS COMPLETED must complete. A tail ending at
        // "Plotting Graphs" must also complete, but it is compared only up to that line. Any other
        // tail must not complete and must leave the viewer hidden.
        if (c.tail.contains("-------ANALYSIS COMPLETED ------")) {
            EXPECT_TRUE(completes) << lines.join('\n').toStdString();
        } else if (c.tail.last() == "Plotting Graphs... Please Wait.") {
            EXPECT_TRUE(completes) << lines.join('\n').toStdString();
            lines = lines.mid(0, lines.indexOf(c.tail.last()) + 1);
        } else {
            EXPECT_FALSE(completes) << lines.join('\n').toStdString();
            EXPECT_FALSE(FrmViewer->isVisible());
        }
        EXPECT_EQ(lines.mid(lines.size() - c.tail.size()), c.tail) << lines.join('\n').toStdString();
    }
}

// Each case sets the period boxes so that the download refuses the period. The test expects the
// reason once in Status, then NOT COMPLETED, with no processing and no message dialog.
TEST_F(AnalysisRunEndToEnd, RefusedDownloadGivesItsReasonOnceAndEndsNotCompleted)
{
    struct Case {
        const char *name;
        // The case lambdas capture nothing, so they convert to this plain function pointer.
        void (*select)();
        const char *reason; // the start of the one line that says why
    };
    const Case cases[] = {
        {"no hours", [] { MainFrm->Nh->SetText("0"); }, "ERROR: bad period argument \"LAST 0\""},
        {"a period that ends before it starts",
         [] {
             MainFrm->Period->SetChecked(true);
             // Start and end fall on the same day 100 of 2024, at hour 06 and hour 05. The end is
             // therefore before the start, which the expected reason spells out in its argument
             // text.
             for (auto [box, text] : {std::pair{MainFrm->D0, "100"}, {MainFrm->Y0, "2024"},
                                      {MainFrm->HH0, "06"}, {MainFrm->D1, "100"}, {MainFrm->Y1, "2024"},
                                      {MainFrm->HH1, "05"}})
                 box->SetText(text);
         },
         "ERROR: bad period argument \"PERIOD 2024 100 06 2024 100 05\": the period ends before it starts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        MainFrm->Status->Lines().Clear();
        MainFrm->BtnMonitor->click();
        const QStringList lines = Status();
        ASSERT_GE(lines.size(), 3) << StatusText().toStdString();
        // last(3).first() is the third line from the end: the reason, before the final blank and
        // the not-completed line.
        EXPECT_TRUE(lines.last(3).first().startsWith(c.reason)) << StatusText().toStdString();
        EXPECT_EQ(lines.last(2), (QStringList{"", kNotCompleted})) << StatusText().toStdString();
        // The reason must be given once only, not repeated by a later step.
        EXPECT_EQ(lines.filter("bad period argument").size(), 1) << StatusText().toStdString();
        EXPECT_FALSE(lines.contains("Processing the Messages...."));
        EXPECT_TRUE(ui_.messages.empty());
    }
}

// In each pass one of the two programs is deleted before the click. The run must end with a line
// naming the program's full path and the system's reason.
TEST_F(AnalysisRunEndToEnd, DownloadToolThatCannotStartEndsTheRunAsAModuleThatCannotStart)
{
    for (const char *missing : {"Tarsel_download", "QV_MONITOR"}) {
        SCOPED_TRACE(missing);
        // Both programs are written again in every pass, so the file removed in the first pass is
        // back for the second.
        DownloadSucceeds();
        StandIn("QV_MONITOR", "echo QV_MONITOR: ran\n");
        // The file is removed from the current folder, which is why the expected line builds its
        // path from QDir::currentPath.
        ASSERT_TRUE(QFile::remove(missing));
        MainFrm->Status->Lines().Clear();
        MainFrm->BtnMonitor->click();
        const QStringList lines = Status();
        const QStringList tail = {"ERROR: cannot start " + QDir::currentPath() + "/" + missing +
                                      ": No such file or directory",
                                  "", kNotCompleted};
        ASSERT_GE(lines.size(), tail.size()) << StatusText().toStdString();
        EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail) << StatusText().toStdString();
        // Said once: no second line for the download list the tool never wrote.
        EXPECT_EQ(lines.filter("ERROR").size(), 2) << StatusText().toStdString();
        EXPECT_FALSE(lines.contains("QV_MONITOR: ran"));
        EXPECT_FALSE(FrmViewer->isVisible());
    }
}

// The tail of a run that completes but plotted nothing.
const QStringList kNoResults = {"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", "",
                                 "", "-------ANALYSIS COMPLETED ------", ""};

TEST_F(AnalysisRunEndToEnd, PerSatelliteRunThatDrawsNoGraphSaysSoAndShowsNone)
{
    DownloadSucceeds();
    struct Case {
        // Pointers to members, resolved against MainFrm and FrmViewer only when the case runs.
        qv::SpeedButton *TMainFrm::*button;
        const char *module;
        QByteArray drawn; // what the module leaves in img, none of it a graph the run shows
        qv::MenuItem *TFrmViewer::*view;
    };
    const Case cases[] = {
        {&TMainFrm::BtnUDRE, "QV_UDRE", "touch img/QV_UDRE_PRN005_2.bmp\n", &TFrmViewer::MnuViews_UDRE},
        {&TMainFrm::BtnLTC, "QV_LTC", "touch img/QV_LTC_PRN159_1.bmp\n", &TFrmViewer::MnuViews_LTC},
        {&TMainFrm::BtnFCDF, "QV_FCDF", "", &TFrmViewer::MnuViews_FCDF},
        {&TMainFrm::BtnTIMEOUT, "QV_TIMEOUT", "", &TFrmViewer::MnuViews_TIMEOUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        // For QV_UDRE the script is the echo line followed by "touch img/QV_UDRE_PRN005_2.bmp".
        StandIn(c.module, "echo " + QByteArray(c.module) + ": no satellite to plot\n" + c.drawn);
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        (MainFrm->*c.button)->click();
        const QStringList lines = Status();
        ASSERT_GE(lines.size(), kNoResults.size());
        EXPECT_EQ(lines.mid(lines.size() - kNoResults.size()), kNoResults) << StatusText().toStdString();
        EXPECT_FALSE(StatusText().contains("GRAPHICAL OUTPUT"));
        EXPECT_FALSE(FrmViewer->isVisible());
        // The analysis's View menu is still set up, although the viewer stays hidden.
        EXPECT_TRUE((FrmViewer->*c.view)->Visible());
    }
}

// The real module on a period of message types 18 and 26 only: it draws nothing and names
// what the period lacked, and the run ends with the line that no results are plotted.
TEST_F(AnalysisRunEndToEnd, PeriodWithoutTheNeededMessagesNamesThemAndPlotsNoResults)
{
    // The download succeeds, then its message file is overwritten with two records. Each record
    // ends in 64 zeros and a CR LF.
    DownloadSucceeds();
    QFile messages("PRN120_2024_001_00.ems");
    ASSERT_TRUE(messages.open(QIODevice::WriteOnly));
    const QByteArray zeros(64, '0');
    messages.write("120 24 01 01 00 00 00 18 " + zeros + "\r\n120 24 01 01 00 00 01 26 " + zeros + "\r\n");
    messages.close();
    // No StandIn for QV_MONITOR in this test, so the module the fixture provides runs on these two
    // records.
    MainFrm->BtnMonitor->click();
    const QStringList lines = Status();
    EXPECT_TRUE(lines.contains("QV_MONITOR: no graph drawn: the period holds no PRN mask (message type 1) and no "
                               "UDREIs (message types 2 to 6 and 24)"))
        << StatusText().toStdString();
    ASSERT_GE(lines.size(), kNoResults.size());
    EXPECT_EQ(lines.mid(lines.size() - kNoResults.size()), kNoResults) << StatusText().toStdString();
    EXPECT_FALSE(StatusText().contains("GRAPHICAL OUTPUT"));
    // The module must leave no file of its own in img.
    EXPECT_TRUE(QDir("img").entryList({"QV_MONITOR*"}).isEmpty());
}

// Each case first completes a UDRE run so a graph is on show, then runs an analysis that shows no
// graph of its own.
TEST_F(AnalysisRunEndToEnd, ViewerLeftOpenNeverShowsAnEarlierAnalysisGraphAsTheNewRunsOwn)
{
    DownloadSucceeds();
    WriteModuleGraph({875, 647});
    struct Case {
        const char *name;
        qv::SpeedButton *TMainFrm::*button;
        const char *module;
        QByteArray drawn;
        qv::MenuItem *TFrmViewer::*view;
        const char *caption; // the run's analysis as the Analysis menu names it
    };
    const Case cases[] = {
        // The first graph the run shows whatever is drawn is missing.
        {"monitoring status without its all-satellite graph", &TMainFrm::BtnMonitor, "QV_MONITOR",
         "cp module_graph.bmp img/QV_MONITOR_PRN007.bmp\n", &TFrmViewer::MnuViews_Monitor,
         "Satellite Monitoring Status"},
        // The search for the first satellite graph finds none.
        {"long-term corrections without a graph", &TMainFrm::BtnLTC, "QV_LTC", "", &TFrmViewer::MnuViews_LTC,
         "Long Term Correction Analysis"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier analysis left its graph on show.
        StandIn("QV_UDRE", "cp module_graph.bmp img/QV_UDRE_PRN005_1.bmp\n");
        MainFrm->BtnUDRE->click();
        ASSERT_TRUE(FrmViewer->isVisible());
        ASSERT_FALSE(FrmViewer->Img->Picture().Empty());
        ASSERT_EQ(FrmViewer->windowTitle(), "UDRE & FC Analysis");

        StandIn(c.module, "echo " + QByteArray(c.module) + ": done\n" + c.drawn);
        MainFrm->Status->Lines().Clear();
        (MainFrm->*c.button)->click();
        const QStringList lines = Status();
        EXPECT_EQ(lines.mid(lines.size() - kNoResults.size()), kNoResults) << StatusText().toStdString();
        EXPECT_TRUE((FrmViewer->*c.view)->Visible());
        EXPECT_FALSE(FrmViewer->MnuViews_UDRE->Visible());
        // The picture must be emptied; otherwise the UDRE graph would stay under the new
        // analysis's menu and title.
        EXPECT_TRUE(FrmViewer->Img->Picture().Empty()) << "the UDRE graph is still shown under the new menu";
        EXPECT_EQ(FrmViewer->windowTitle(), c.caption);
    }
}

// Each case starts from a completed UDRE run, then makes a run that stops early. The viewer must
// keep that UDRE state, both right away and after it is closed and opened again.
TEST_F(AnalysisRunEndToEnd, RunThatStopsBeforeItsResultsLeavesTheViewerItsMenus)
{
    WriteModuleGraph({875, 647});
    struct Case {
        const char *name;
        // ui_ is passed so that a case can set the answer the next modal dialog gets.
        void (*arrange)(RecordingUserInterface &);
        qv::SpeedButton *TMainFrm::*button;
        // An empty string means Status ends with an empty line, which differs from an empty
        // Status.
        std::optional<QString> lastLine; // the last line of Status; none: Status stays empty
    };
    const Case cases[] = {
        {"download that writes nothing",
         [](RecordingUserInterface &) { StandIn("Tarsel_download", "echo fetching\n"); },
         &TMainFrm::BtnMonitor, kNotCompleted},
        {"module that reports an error",
         [](RecordingUserInterface &) { StandIn("QV_MONITOR", "echo 'ERROR: no messages of the GEO'\n"); },
         &TMainFrm::BtnMonitor, kNotCompleted},
        {"refused period", [](RecordingUserInterface &) { MainFrm->Nh->SetText("24"); }, &TMainFrm::BtnLTC,
         std::nullopt},
        {"Cancel in an option dialog", [](RecordingUserInterface &ui) { ui.modalAnswer = qv::mrCancel; },
         &TMainFrm::BtnIONO, ""},
        {"Cancel in the IGP selection dialog",
         [](RecordingUserInterface &ui) { ui.modalAnswer = qv::mrCancel; }, &TMainFrm::BtnIGPs, ""},
        {"no receiver file", [](RecordingUserInterface &ui) { ui.modalAnswer = qv::mrOk; }, &TMainFrm::BtnSI,
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A completed run left its graph on show, with its menus.
        DownloadSucceeds();
        StandIn("QV_UDRE", "cp module_graph.bmp img/QV_UDRE_PRN005_1.bmp\n"
                           "cp module_graph.bmp img/QV_UDRE_PRN005_2.bmp\n");
        StandIn("QV_MONITOR", "echo QV_MONITOR: ran\n");
        // Undoes the refused-period case's "24", so this UDRE run is accepted.
        MainFrm->Nh->SetText("1");
        MainFrm->BtnUDRE->click();
        ASSERT_TRUE(FrmViewer->isVisible());
        ASSERT_TRUE(FrmViewer->File1->Visible());
        // Kept so the test can later check the very same picture is still shown.
        const QImage graph = FrmViewer->Img->Picture().Image();
        ASSERT_FALSE(graph.isNull());

        c.arrange(ui_);
        MainFrm->Status->Lines().Clear();
        (MainFrm->*c.button)->click();
        // Reset right after the click, so a Cancel answer never reaches the next pass's UDRE run.
        ui_.modalAnswer = qv::mrOk;
        if (c.lastLine) {
            ASSERT_FALSE(Status().isEmpty());
            EXPECT_EQ(Status().last(), *c.lastLine) << StatusText().toStdString();
        } else {
            EXPECT_TRUE(Status().isEmpty()) << StatusText().toStdString();
        }
        EXPECT_FALSE(StatusText().contains("Plotting Graphs"));

        // The viewer is as the completed run left it, and so is it when opened again.
        for (int reopened = 0; reopened < 2; ++reopened) {
            SCOPED_TRACE(reopened ? "opened again by Previous Graphic Output" : "right after the run");
            EXPECT_TRUE(FrmViewer->isVisible());
            EXPECT_TRUE(FrmViewer->File1->Visible());
            EXPECT_TRUE(FrmViewer->File1->Action()->isVisible());
            EXPECT_TRUE(FrmViewer->MnuViews_UDRE->Visible());
            EXPECT_TRUE(FrmViewer->MnuViews_UDRE->Action()->isVisible());
            // Both UDRE graphs are of PRN 005, so they make a single leaf.
            EXPECT_EQ(VisibleLeaves(1), QStringList{"005"});
            for (qv::MenuItem *other : {FrmViewer->MnuViews_Monitor, FrmViewer->MnuViews_LTC,
                                        FrmViewer->MnuViews_IGP, FrmViewer->MnuViews_IONO,
                                        FrmViewer->MnuViews_SI}) {
                EXPECT_FALSE(other->Visible()) << other->Name().toStdString();
            }
            EXPECT_TRUE(FrmViewer->ToolBar1->isHidden());
            EXPECT_EQ(FrmViewer->windowTitle(), "UDRE & FC Analysis");
            EXPECT_EQ(FrmViewer->Img->Picture().Image(), graph);
            FrmViewer->MnuClose->Click();
            ASSERT_FALSE(FrmViewer->isVisible());
            MainFrm->BtnViewer->click();
        }
    }
}

// Waits for the viewer to lay itself out, then tells whether its scroll bars reach every
// pixel of the graph shown.
void ExpectWholeGraphReachable(QSize graph)
{
    QCoreApplication::processEvents();
    ASSERT_EQ(QSize(FrmViewer->Img->Picture().Width(), FrmViewer->Img->Picture().Height()), graph);
    // With stretch on, the image would be sized to the window and the checks below would not hold.
    EXPECT_FALSE(FrmViewer->Img->Stretch());
    EXPECT_EQ(FrmViewer->Img->size(), graph);
    EXPECT_EQ(QSize(FrmViewer->HorzScrollBar.Range(), FrmViewer->VertScrollBar.Range()), graph);
    const QSize view = FrmViewer->Scroller->viewport()->size();
    EXPECT_EQ(FrmViewer->Scroller->horizontalScrollBar()->maximum(), graph.width() - view.width());
    EXPECT_EQ(FrmViewer->Scroller->verticalScrollBar()->maximum(), graph.height() - view.height());
}

// 960 by 720 is larger than the 875 by 647 box of the UDRE and LTC runs, so the viewer must grow
// past its menu's box.
TEST_F(AnalysisRunEndToEnd, EveryGraphShownCanBeScrolledToItsFarEdges)
{
    const QSize large(960, 720);
    WriteModuleGraph(large);
    {
        SCOPED_TRACE("before any run: a safety-index graph an earlier session left");
        // A file with the safety-index graph's name is placed in img before any run, then opened
        // through the viewer's own menu.
        ASSERT_TRUE(QFile::copy("module_graph.bmp", "img/QV_SI_Stanford_Horizontal.png.bmp"));
        MainFrm->BtnViewer->click();
        FrmViewer->HorizontalStanford1->Click();
        ExpectWholeGraphReachable(large);
    }
    {
        SCOPED_TRACE("a run whose graph is larger than its View menu's box");
        DownloadSucceeds();
        StandIn("QV_UDRE", "cp module_graph.bmp img/QV_UDRE_PRN005_1.bmp\n");
        MainFrm->BtnUDRE->click();
        ASSERT_TRUE(FrmViewer->MnuViews_UDRE->Visible());
        ExpectWholeGraphReachable(large);
    }
    {
        SCOPED_TRACE("fit to window switched on and off");
        // Fit to window is switched on and off again; the full size must come back.
        FrmViewer->FittoWindowUDRE->Click();
        FrmViewer->FittoWindowUDRE->Click();
        ExpectWholeGraphReachable(large);
    }
    {
        SCOPED_TRACE("a run after a graph was left fitted to the window");
        // Fit to window is left on for UDRE before the LTC run. Neither analysis may keep it
        // ticked afterwards.
        FrmViewer->FittoWindowUDRE->Click();
        ASSERT_TRUE(FrmViewer->Img->Stretch());
        StandIn("QV_LTC", "cp module_graph.bmp img/QV_LTC_PRN007_1.bmp\n");
        MainFrm->BtnLTC->click();
        ASSERT_TRUE(FrmViewer->MnuViews_LTC->Visible()) << StatusText().toStdString();
        EXPECT_FALSE(FrmViewer->FittoWindowLTC->Checked());
        EXPECT_FALSE(FrmViewer->FittoWindowUDRE->Checked());
        ExpectWholeGraphReachable(large);
    }
}

// After a UDRE run, img is made unwritable and the results are cleared. Every entry that stays
// must be named, with a count, and no success claimed.
TEST_F(AnalysisRunEndToEnd, ClearingResultsThatCannotBeDeletedReportsEachOneAndClaimsNoSuccess)
{
    UseSampleHour();
    MainFrm->BtnUDRE->click();
    const QStringList graphs = QDir("img").entryList({"QV_UDRE_*.bmp"}, QDir::Files);
    ASSERT_GE(graphs.size(), 10) << StatusText().toStdString();
    // A folder of the pattern cannot be deleted by anyone; a folder that cannot be written
    // keeps every graph, except for root, whom its permissions do not stop.
    ASSERT_TRUE(QDir().mkpath("img/kept.bmp/inside"));
    const QFileDevice::Permissions before = QFile::permissions("img");
    // Only read and search for the owner. Permissions are restored right after the trigger and
    // before any ASSERT, so a failure cannot leave img locked.
    ASSERT_TRUE(QFile::setPermissions("img", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    MainFrm->Status->Lines().Clear();
    MainFrm->ClearallPreviousResults1->trigger();
    QFile::setPermissions("img", before);

    // Directories count as well, so kept.bmp is among the entries left.
    const QStringList left = QDir("img").entryList({"*.bmp", "*.avi"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_TRUE(left.contains("kept.bmp"));
    // Root can still delete in img, so the exact count is checked only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(left.size(), graphs.size() + 1);
    }
    const QString rule(42, u'-');
    const QStringList lines = Status();
    // Two header lines, one line per entry left, then summary, rule and blank. With 11 entries
    // left that is 16 lines.
    ASSERT_EQ(lines.size(), left.size() + 5) << StatusText().toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"", rule}));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{rule, ""}));
    QStringList reported;
    for (const QString &line : lines.mid(2, left.size())) {
        // The capture is the entry's name under img, compared below with what is really left.
        const QRegularExpressionMatch m = QRegularExpression("^ERROR: cannot delete img/(\\S+): (.+)$").match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        reported << m.captured(1);
    }
    reported.sort();
    QStringList expected = left;
    expected.sort();
    EXPECT_EQ(reported, expected);
    // Third from the end, above the closing rule and blank.
    EXPECT_EQ(lines[lines.size() - 3],
              QString("Previous results NOT cleared: %1 file(s) of img could not be deleted").arg(left.size()));
    EXPECT_FALSE(StatusText().contains("Cleared all Previous results"));
}

// A period of 24 hours is refused with a message dialog before anything is written or run.
TEST_F(AnalysisRunEndToEnd, InvalidPeriodShowsTheMessageAndWritesNothing)
{
    StandIn("Tarsel_download", "touch download-ran\n");
    MainFrm->Nh->SetText("24");
    // Set beforehand so the final check shows the run gives the item back as it found it.
    FrmViewer->File1->SetVisible(true);
    MainFrm->BtnUDRE->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "ERROR: Invalid parameters introduced in the period selection frame");
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(QFile::exists("Tarsel_download.cfg"));
    EXPECT_FALSE(QFile::exists("download-ran"));
    EXPECT_TRUE(FrmViewer->File1->Visible()); // given back as it was before the run
}

} // namespace
