// Whole analysis runs of the program as a user starts them: the main window and the viewer
// in a working folder of their own, the download stand-in serving a sample broadcast and
// the real analysis modules, and small stand-in programs for the failures.
#include "tests/launchers/RunFixture.h"

namespace {

using AnalysisRunEndToEnd = AnalysisRunFixture;

TEST_F(AnalysisRunEndToEnd, PerSatelliteRunsGoFromTheButtonToTheViewer)
{
    UseSampleHour();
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
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        c.button->click();

        const QStringList lines = Status();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("ERROR").isEmpty()) << lines.join('\n').toStdString();
        const int processing = int(lines.indexOf("Processing the Messages...."));
        ASSERT_GT(processing, 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[processing - 1], ""); // the end of the download tool's output
        EXPECT_EQ(lines[processing + 1], "");
        // The module's first line is one blank; where a read of its output ends on a line
        // end, an empty line may follow.
        EXPECT_EQ(lines[processing + 2], " ");
        const int next = lines[processing + 3].isEmpty() ? processing + 4 : processing + 3;
        EXPECT_TRUE(lines[next].startsWith(c.module)) << lines.mid(processing, 6).join("|").toStdString();
        ASSERT_GE(lines.size(), kCompletedWithGraph.size());
        EXPECT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph);

        const QStringList graphs = GraphsFound(c.prefix, c.suffix);
        EXPECT_GE(graphs.size(), 10) << "satellites of the sample mask with data in the hour";
        EXPECT_EQ(VisibleLeaves(c.kind), graphs);
        EXPECT_TRUE(FrmViewer->isVisible());
        EXPECT_EQ(FrmViewer->windowTitle(), c.caption);
        EXPECT_TRUE(c.view->Visible());
        EXPECT_EQ(FrmViewer->Img->Picture().Width(), 875);
        // The whole graph can be seen, on the first run of a fresh viewer as on later ones.
        EXPECT_EQ(FrmViewer->Img->size(), QSize(875, 647));
        EXPECT_EQ(QSize(FrmViewer->HorzScrollBar.Range(), FrmViewer->VertScrollBar.Range()), QSize(875, 647));
        if (c.ticked) {
            EXPECT_TRUE(c.ticked->Checked());
        }
    }
}

TEST_F(AnalysisRunEndToEnd, FailuresStopTheRunWithTheirOwnLines)
{
    const QByteArray goodList = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    struct Case {
        const char *name;
        QByteArray download, module;
        QStringList tail; // the last lines of Status
    };
    const Case cases[] = {
        {"download list reports an error", "echo fetching\nprintf 'ERROR: no messages in the period\\r\\n' > downloaded.lst\n",
         "echo QV_MONITOR: ran\n", {"fetching", "", "", "ERROR: no messages in the period"}},
        {"module reports an error", goodList, "echo 'ERROR: File not found, processing aborted'\n",
         {"ERROR: File not found, processing aborted", "", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
        {"module writes no graph", goodList, "echo QV_MONITOR: nothing to plot\n",
         {"Plotting Graphs... Please Wait.", "", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------",
          "", "", "-------ANALYSIS COMPLETED ------", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandIn("Tarsel_download", c.download);
        StandIn("QV_MONITOR", c.module);
        MainFrm->Status->Lines().Clear();
        MainFrm->BtnMonitor->click();
        const QStringList lines = Status();
        ASSERT_GE(lines.size(), c.tail.size()) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(lines.size() - c.tail.size()), c.tail) << lines.join('\n').toStdString();
        EXPECT_FALSE(FrmViewer->isVisible());
    }
}

TEST_F(AnalysisRunEndToEnd, InvalidPeriodShowsTheMessageAndWritesNothing)
{
    StandIn("Tarsel_download", "touch download-ran\n");
    MainFrm->Nh->SetText("24");
    FrmViewer->File1->SetVisible(true);
    MainFrm->BtnUDRE->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "ERROR: Invalid parameters introduced in the period selection frame");
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(QFile::exists("Tarsel_download.cfg"));
    EXPECT_FALSE(QFile::exists("download-ran"));
    EXPECT_FALSE(FrmViewer->File1->Visible());
}

} // namespace
