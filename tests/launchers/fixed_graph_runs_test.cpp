// The runs with a fixed set of graphs, from the button to the viewer: the refresh-rate run
// with the real module on the sample broadcast, the distribution and message-loss runs
// with stand-ins for their outside modules.
#include "platform/image/Bitmap.h"
#include "shell/WorkForms.h"
#include "tests/launchers/RunFixture.h"

#include <QApplication>
#include <QPainter>

namespace {

using FixedGraphRun = AnalysisRunFixture;

// Looks only for pure blue (0, 0, 255) pixels and returns at the first one found. The area's
// bottom and right edges are inclusive: QRect(30, 622, 300, 18) covers x 30 to 329 and y 622 to
// 639, so the area must lie inside the graph.
bool HasNotice(const QImage &graph, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (graph.pixel(x, y) == qRgb(0, 0, 255))
                return true;
    return false;
}

TEST_F(FixedGraphRun, RefreshRunOnTheSampleBroadcastShowsTheFirstGraphItDrew)
{
    WriteBroadcast();
    // It matches the pattern of the graphs this run makes, so the run must remove it before the
    // module draws.
    QFile("img/QV_MT_Refresh_99.bmp").open(QIODevice::WriteOnly); // an old file of the pattern
    // A tick left from before the run; once the run shows its first graph, the tick must have
    // moved to that graph's item.
    FrmViewer->MT121->SetChecked(true);
    MainFrm->BtnMTRefresh->click();

    const QStringList lines = Status();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists("img/QV_MT_Refresh_99.bmp"));
    // indexOf gives -1 when the line is missing, so ASSERT_GT both catches a missing line and
    // requires that it is not the first line.
    const int processing = int(lines.indexOf("Processing the Messages...."));
    ASSERT_GT(processing, 0) << StatusText().toStdString();
    // Only lines from the processing message onward are searched, so the module's finish line must
    // come after it.
    EXPECT_TRUE(lines.mid(processing).contains("QV_MT_Refresh: Processing finished")) << StatusText().toStdString();
    EXPECT_TRUE(FrmViewer->MnuViews_Refresh->Visible());
    EXPECT_EQ(FrmViewer->Img->Width(), 875);
    EXPECT_EQ(FrmViewer->HorzScrollBar.Range(), 875);
    // The viewer is shown, so its resize rule may have set the box again: the range follows it.
    EXPECT_EQ(FrmViewer->VertScrollBar.Range(), FrmViewer->Img->Height());
    EXPECT_FALSE(FrmViewer->MT121->Checked());

    // Every graph the module drew carries the notice 25 pixels above the bottom of 647.
    int drawn = 0;
    // A kind the module did not draw is skipped, so the count of files found decides the check
    // below, not the length of this list.
    for (const char *kind : {"00", "01", "07", "09", "10", "12", "17", "18", "26", "FC", "SC", "UD"}) {
        const QString file = QStringLiteral("img/QV_MT_Refresh_%1.bmp").arg(kind);
        if (!QFile::exists(file))
            continue;
        ++drawn;
        // 647 - 25 = 622, and the 18 rows from there reach 639.
        EXPECT_TRUE(HasNotice(qv::LoadBitmapFile(file), QRect(30, 622, 300, 18))) << file.toStdString();
    }
    EXPECT_GE(drawn, 8) << "message types of the sample broadcast";
    // The sample GEO sends no type 0, as most GEOs in service: the first graph it has is
    // shown, under its own caption.
    EXPECT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph) << StatusText().toStdString();
    EXPECT_TRUE(FrmViewer->isVisible());
    // The caption and the ticked item depend on whether a type 0 graph exists; the sample
    // broadcast gives MT1.
    const bool typeZero = QFile::exists("img/QV_MT_Refresh_00.bmp");
    EXPECT_EQ(FrmViewer->windowTitle(), typeZero ? "MT0 Refresh Rate" : "MT1 Refresh Rate");
    EXPECT_TRUE((typeZero ? FrmViewer->MT01 : FrmViewer->MT11)->Checked());
}

TEST_F(FixedGraphRun, RefreshRunShowsTheFirstGraphDrawnInTheOrderOfTheViewMenu)
{
    DownloadSucceeds();
    WriteModuleGraph({875, 647});
    struct Case {
        const char *name;
        QStringList drawn; // the kinds of QV_MT_Refresh_<kind>.bmp the module draws
        const char *caption;
        qv::MenuItem *TFrmViewer::*ticked;
    };
    const Case cases[] = {
        {"every type", {"00", "01", "26", "UD", "FC", "SC"}, "MT0 Refresh Rate", &TFrmViewer::MT01},
        {"no type 0", {"01", "07", "UD"}, "MT1 Refresh Rate", &TFrmViewer::MT11},
        {"types 12 and 26 only", {"26", "12"}, "MT12 Refresh Rate", &TFrmViewer::MT121},
        {"UDREI, fast and long-term corrections", {"SC", "FC", "UD"}, "UDREI  Refresh Rate", &TFrmViewer::UDREi1},
        {"long-term corrections only", {"SC"}, "Long Term Correction Refresh Rate", &TFrmViewer::LT1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray script = "echo QV_MT_Refresh: drawing\n";
        for (const QString &kind : c.drawn)
            script += "cp module_graph.bmp img/QV_MT_Refresh_" + kind.toLatin1() + ".bmp\n";
        StandIn("QV_MT_Refresh", script);
        // Each case starts with an empty status, a hidden viewer and a foreign tick on MT171, so
        // its tail, its showing of the viewer and its moving of the tick are its own.
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        FrmViewer->MT171->SetChecked(true);
        MainFrm->BtnMTRefresh->click();

        const QStringList lines = Status();
        ASSERT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph) << StatusText().toStdString();
        EXPECT_TRUE(FrmViewer->isVisible());
        EXPECT_EQ(FrmViewer->windowTitle(), c.caption);
        EXPECT_EQ(FrmViewer->Img->Picture().Image().size(), QSize(875, 647));
        EXPECT_TRUE((FrmViewer->*c.ticked)->Checked());
        EXPECT_FALSE(FrmViewer->MT171->Checked());
    }

    // Nothing drawn: the run says so and ticks the type 0 item.
    StandIn("QV_MT_Refresh", "echo QV_MT_Refresh: nothing to draw\n");
    MainFrm->Status->Lines().Clear();
    FrmViewer->hide();
    FrmViewer->MT171->SetChecked(true);
    MainFrm->BtnMTRefresh->click();
    // With no graph drawn, the processing-error line comes before the completed line, and the run
    // still ends completed.
    const QStringList tail = {"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", "",
                              "", "-------ANALYSIS COMPLETED ------", ""};
    const QStringList lines = Status();
    EXPECT_EQ(lines.mid(lines.size() - tail.size()), tail) << StatusText().toStdString();
    EXPECT_FALSE(FrmViewer->isVisible());
    // With nothing shown, the tick falls back to the type 0 item.
    EXPECT_TRUE(FrmViewer->MT01->Checked());
}

// A module graph whose margins are red, with black and green marks in the corners of the
// part the run keeps.
QImage DistributionGraph(int w, int h)
{
    QImage graph(w, h, QImage::Format_RGB32);
    graph.fill(Qt::red);
    QPainter p(&graph);
    // For 640 by 500 the kept part is x 80 to 638 and y 5 to 380. That leaves red margins of 80
    // columns on the left, 5 rows on top, 1 column on the right and rows 381 to 499 at the bottom.
    const QRect kept(80, 5, w - 81, h - 124);
    p.fillRect(kept, Qt::lightGray);
    p.fillRect(QRect(kept.topLeft(), QSize(20, 20)), Qt::black);
    // bottomRight of the kept part is (638, 380), so the green square covers x 619 to 638 and y
    // 361 to 380.
    p.fillRect(QRect(kept.bottomRight() - QPoint(19, 19), QSize(20, 20)), Qt::green);
    return graph;
}

TEST_F(FixedGraphRun, DistributionRunCropsTheModuleGraphToTheViewerSize)
{
    DownloadSucceeds();
    qv::SaveBitmapFile(DistributionGraph(640, 500), "module_graph.bmp", qv::AtLink::Replace);
    // If the earlier graph was not removed before the module ran, the ERROR line it prints breaks
    // the expected status tail.
    StandIn("QV_MT_Distrib", "[ -e img/hist_mt.png ] && echo 'ERROR: old graph left'\n"
                             "cp module_graph.bmp img/hist_mt.png.bmp\ncp module_graph.bmp img/hist_mt.png\n"
                             "echo QV_MT_Distrib: done\n");
    QFile("img/hist_mt.png").open(QIODevice::WriteOnly); // left by an earlier run
    // Ticked before the run; the run must clear it.
    FrmViewer->FittoWindowDist->SetChecked(true);
    MainFrm->MnuMTDistribution->trigger();

    const QStringList lines = Status();
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    ASSERT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph) << StatusText().toStdString();
    EXPECT_FALSE(QFile::exists("img/hist_mt.png"));
    const QImage cropped = qv::LoadBitmapFile("img/hist_mt.png.bmp");
    // The black and green corner marks landing at (0, 0) and (1200, 899) show that the kept part
    // fills the whole 1201 by 900 picture. The edge samples, taken every 7 pixels, show that no
    // red margin is left.
    ASSERT_EQ(cropped.size(), QSize(1201, 900));
    EXPECT_EQ(cropped.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(cropped.pixel(1200, 899), qRgb(0, 255, 0));
    for (int x = 0; x < 1201; x += 7) {
        EXPECT_NE(cropped.pixel(x, 0), qRgb(255, 0, 0)) << x;
        EXPECT_NE(cropped.pixel(x, 899), qRgb(255, 0, 0)) << x;
    }
    for (int y = 0; y < 900; y += 7) {
        EXPECT_NE(cropped.pixel(0, y), qRgb(255, 0, 0)) << y;
        EXPECT_NE(cropped.pixel(1200, y), qRgb(255, 0, 0)) << y;
    }
    // 900 - 25 = 875, the same offset from the bottom as for the other graphs.
    EXPECT_TRUE(HasNotice(cropped, QRect(30, 875, 300, 18)));
    EXPECT_TRUE(FrmViewer->MnuViews_Dist->Visible());
    EXPECT_FALSE(FrmViewer->FittoWindowDist->Checked());
    EXPECT_EQ(FrmViewer->windowTitle(), "Message Type Distribution");
    EXPECT_EQ(FrmViewer->Img->Picture().Width(), 1201);
    // The viewer holds the one picture of the graph: the work image that the crop and the
    // stamp read it into has let go of it.
    EXPECT_TRUE(AddCopyright->TempImage->Picture().Empty());
}

TEST_F(FixedGraphRun, DistributionRunWithoutAGraphToCropEndsNotCompletedAndClosesTheWaitWindow)
{
    DownloadSucceeds();
    // The work image still holds an earlier crop: a graph with nothing inside its margins
    // must not be replaced by it.
    qv::SaveBitmapFile(DistributionGraph(640, 500), "module_graph.bmp", qv::AtLink::Replace);
    // With 80 by 124 the kept rectangle is QRect(80, 5, -1, 0), so nothing lies inside the
    // margins.
    qv::SaveBitmapFile(DistributionGraph(80, 124), "tiny_graph.bmp", qv::AtLink::Replace);
    StandIn("QV_MT_Distrib", "cp module_graph.bmp img/hist_mt.png.bmp\n");
    // This run crops a proper graph first, so the work image holds an earlier crop when the
    // failing cases run.
    MainFrm->BtnMTDistrib->click();
    ASSERT_TRUE(ui_.errors.isEmpty());
    struct Case {
        const char *name;
        QByteArray module;
        bool graphLeft;
    };
    const Case cases[] = {
        {"no graph", "touch img/hist_mt.png\necho QV_MT_Distrib: nothing drawn\n", false},
        {"graph too small", "touch img/hist_mt.png\ncp tiny_graph.bmp img/hist_mt.png.bmp\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui_.errors.clear();
        FrmViewer->hide();
        StandIn("QV_MT_Distrib", c.module);
        MainFrm->BtnMTDistrib->click();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        const QStringList lines = Status();
        ASSERT_GE(lines.size(), 4);
        // The error comes right after the plotting line: plotting, error, blank, then not
        // completed.
        EXPECT_EQ(lines.mid(lines.size() - 4, 1), QStringList{"Plotting Graphs... Please Wait."});
        EXPECT_TRUE(lines[lines.size() - 3].startsWith("ERROR: ")) << StatusText().toStdString();
        EXPECT_TRUE(lines[lines.size() - 3].contains("hist_mt.png.bmp")) << StatusText().toStdString();
        EXPECT_EQ(lines.last(2), (QStringList{"", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}));
        EXPECT_TRUE(QFile::exists("img/hist_mt.png"));
        // The graph that was too small stays on disk unchanged.
        if (c.graphLeft) {
            EXPECT_EQ(qv::LoadBitmapFile("img/hist_mt.png.bmp").size(), QSize(80, 124));
        }
        EXPECT_TRUE(AddCopyright->TempImage->Picture().Empty()) << "the crop that failed let go of the graph";
        EXPECT_FALSE(FrmViewer->isVisible());
        // A leftover wait window is found by its object name among all top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == "PleaseWait")
                << "a \"Please Wait ...\" window is left";
    }
}

TEST_F(FixedGraphRun, MessageLossRunReplacesOnlyItsOwnGraphs)
{
    DownloadSucceeds();
    QImage graph(1024, 768, QImage::Format_RGB32);
    graph.fill(Qt::white);
    qv::SaveBitmapFile(graph, "module_graph.bmp", qv::AtLink::Replace);
    qv::SaveBitmapFile(graph, "img/QV_MT_GAP_1.bmp", qv::AtLink::Replace);
    // It has the run's name pattern but is not among the files drawn here, so it must keep no
    // notice at all (checked over the whole image below).
    qv::SaveBitmapFile(graph, "img/QV_MT_GAP_3.bmp", qv::AtLink::Replace); // not the run's
    StandIn("QV_MT_GAP", "[ -e img/QV_MT_GAP_1.bmp ] && echo 'ERROR: old graph left'\n"
                         "cp module_graph.bmp img/QV_MT_GAP_1.bmp\ncp module_graph.bmp img/QV_MT_GAP_2.bmp\n");
    // After the run the full-graph item must hold the tick instead of this one.
    FrmViewer->Zoomon06secs1->SetChecked(true);
    MainFrm->BtnMsgGaps->click();

    const QStringList lines = Status();
    ASSERT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size()), kCompletedWithGraph) << StatusText().toStdString();
    EXPECT_TRUE(QFile::exists("img/QV_MT_GAP_3.bmp"));
    for (const char *file : {"img/QV_MT_GAP_1.bmp", "img/QV_MT_GAP_2.bmp"})
        EXPECT_TRUE(HasNotice(qv::LoadBitmapFile(file), QRect(30, 743, 300, 18))) << file;
    EXPECT_FALSE(HasNotice(qv::LoadBitmapFile("img/QV_MT_GAP_3.bmp"), QRect(0, 0, 1024, 768)));
    EXPECT_TRUE(FrmViewer->FullGraph1->Checked());
    EXPECT_FALSE(FrmViewer->Zoomon06secs1->Checked());
    EXPECT_EQ(FrmViewer->windowTitle(), "Message Gap Analysis");
    EXPECT_EQ(FrmViewer->Img->Picture().Height(), 768);
}

} // namespace
