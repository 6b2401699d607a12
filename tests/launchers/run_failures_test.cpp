// Runs that go wrong in the ways a user meets: clicks during a run, a download that fails
// after an earlier run's graphs are on show, a module that fails after the old graphs have
// gone, and each step that can fail on its own.
#include "platform/image/Bitmap.h"
#include "shell/WorkForms.h"
#include "tests/launchers/RunFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kNotCompleted = "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------";

// A click as the window system queues it: delivered when the program next serves its events.
void QueueClick(QWidget *button, bool twice = false)
{
    const QPointF at(5, 5);
    const auto post = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                                            buttons, Qt::NoModifier));
    };
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
    if (!twice)
        return;
    post(QEvent::MouseButtonPress, Qt::LeftButton);
    post(QEvent::MouseButtonDblClick, Qt::LeftButton);
    post(QEvent::MouseButtonRelease, Qt::NoButton);
}

int LinesIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

bool PleaseWaitOnScreen()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == "PleaseWait")
            return true;
    return false;
}

using RunFailures = AnalysisRunFixture;

TEST_F(RunFailures, ClicksDuringARunStartNoSecondRunNowOrAfterIt)
{
    WriteModuleGraph({875, 647});
    // Each program notes that it ran, then works a while so that clicks come meanwhile.
    StandIn("Tarsel_download", "echo x >> download-runs\nsleep 0.3\n"
                               "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n");
    StandIn("QV_MT_Refresh", "echo x >> refresh-runs\nsleep 0.3\n"
                             "cp module_graph.bmp img/QV_MT_Refresh_00.bmp\necho QV_MT_Refresh: done\n");
    StandIn("QV_LTC", "echo x >> ltc-runs\n");
    MainFrm->show();

    // Clicks every 40 ms on the button of this run and of another, from the first click to
    // the run's end; and clicks the window system still holds when the run's last step
    // shows the first graph, which no event serving comes after inside the run.
    QTimer clicker;
    clicker.setInterval(40);
    QObject::connect(&clicker, &QTimer::timeout, [] {
        // Up to the run's last line: a click after it is the user's next run.
        if (Status().contains("-------ANALYSIS COMPLETED ------"))
            return;
        QueueClick(MainFrm->BtnMTRefresh);
        QueueClick(MainFrm->BtnLTC);
    });
    QObject::connect(FrmViewer, &QWidget::windowTitleChanged, [] {
        QueueClick(MainFrm->BtnMTRefresh, true);
        QueueClick(MainFrm->BtnLTC);
    });
    bool completed = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!completed && Status().contains("-------ANALYSIS COMPLETED ------")) {
            completed = true;
            clicker.stop();
            // Time for anything replayed after the run to show itself.
            QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
        }
    });
    watch.start();
    QTimer::singleShot(0, [&] {
        clicker.start();
        QueueClick(MainFrm->BtnMTRefresh, true); // a double click starts one run
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    deadline.start(20000);
    EXPECT_EQ(app_->Run(), 0);

    EXPECT_TRUE(completed);
    EXPECT_EQ(LinesIn("download-runs"), 1);
    EXPECT_EQ(LinesIn("refresh-runs"), 1);
    EXPECT_EQ(LinesIn("ltc-runs"), 0);
    EXPECT_EQ(Status().count("Processing the Messages...."), 1) << StatusText().toStdString();
    EXPECT_EQ(Status().count("-------ANALYSIS COMPLETED ------"), 1);
    EXPECT_FALSE(PleaseWaitOnScreen());
    // Once the run has ended, a click starts a run again.
    EXPECT_TRUE(MainFrm->BtnLTC->isEnabled());
    EXPECT_TRUE(MainFrm->MnuAnalysis->isEnabled());
}

TEST_F(RunFailures, FailedDownloadKeepsTheGraphsAndAFailedModuleHidesTheItemsOfTheGraphsItLost)
{
    ASSERT_NO_FATAL_FAILURE(UseSampleHour());
    MainFrm->BtnLTC->click();
    const QStringList graphs = GraphsFound("QV_LTC_PRN", "_1.bmp");
    ASSERT_FALSE(graphs.isEmpty()) << StatusText().toStdString();
    ASSERT_EQ(VisibleLeaves(4), graphs);
    const QString caption = FrmViewer->windowTitle();

    // Every item the viewer offers opens its graph.
    const auto everyOfferedItemOpens = [this] {
        ui_.errors.clear();
        for (int kind : {4, 5})
            for (int prn : ViewerPrnList())
                if (FrmViewer->PrnItem(prn, kind)->Visible())
                    FrmViewer->PrnItem(prn, kind)->Click();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    };

    {
        SCOPED_TRACE("download refused (Last 0)");
        MainFrm->Nh->SetText("0");
        MainFrm->Last->SetChecked(true);
        MainFrm->Status->Lines().Clear();
        MainFrm->BtnLTC->click();
        EXPECT_EQ(Status().last(), kNotCompleted);
        EXPECT_EQ(GraphsFound("QV_LTC_PRN", "_1.bmp"), graphs);
        EXPECT_EQ(GraphsFound("QV_LTC_PRN", "_2.bmp"), graphs);
        EXPECT_EQ(VisibleLeaves(4), graphs);
        EXPECT_EQ(VisibleLeaves(5), graphs);
        EXPECT_EQ(FrmViewer->windowTitle(), caption);
        everyOfferedItemOpens();
    }
    {
        SCOPED_TRACE("module that crashes after the old graphs went");
        ASSERT_NO_FATAL_FAILURE(UseSampleHour());
        StandIn("QV_LTC", "echo QV_LTC: working\nsleep 0.4\nkill -SEGV $$\n");
        FrmViewer->PrnItem(graphs.first().toInt(), 4)->Click();
        MainFrm->Status->Lines().Clear();
        // While the module works, its View menu stays on the menu bar: it offers no graph
        // the run has deleted, and every item it offers opens.
        bool looked = false;
        QStringList orbitDuring{"not looked at"}, clockDuring{"not looked at"};
        QTimer during;
        during.setInterval(20);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (looked || !Status().contains("QV_LTC: working"))
                return;
            looked = true;
            EXPECT_TRUE(FrmViewer->MnuViews_LTC->Visible());
            orbitDuring = VisibleLeaves(4);
            clockDuring = VisibleLeaves(5);
            EXPECT_FALSE(FrmViewer->OrbitCorrectionsforPRN1->Visible());
            everyOfferedItemOpens();
        });
        during.start();
        MainFrm->BtnLTC->click();
        during.stop();
        EXPECT_TRUE(looked);
        EXPECT_EQ(orbitDuring, QStringList{});
        EXPECT_EQ(clockDuring, QStringList{});
        EXPECT_EQ(Status().last(), kNotCompleted);
        EXPECT_TRUE(GraphsFound("QV_LTC_PRN", "_1.bmp").isEmpty());
        EXPECT_TRUE(FrmViewer->MnuViews_LTC->Visible());
        EXPECT_TRUE(VisibleLeaves(4).isEmpty());
        EXPECT_TRUE(VisibleLeaves(5).isEmpty());
        // No submenu that would open empty, no scroll bars over no graph.
        EXPECT_FALSE(FrmViewer->OrbitCorrectionsforPRN1->Visible());
        EXPECT_FALSE(FrmViewer->ClockCorrectionsforPRN1->Visible());
        EXPECT_TRUE(FrmViewer->FittoWindowLTC->Visible());
        EXPECT_FALSE(FrmViewer->HorzScrollBar.Visible());
        EXPECT_FALSE(FrmViewer->VertScrollBar.Visible());
        EXPECT_TRUE(FrmViewer->Img->Picture().Empty());
        EXPECT_EQ(FrmViewer->windowTitle(),
                  "No graph: img/QV_LTC_PRN" + graphs.first() + "_1.bmp was deleted by a run that stopped");
        everyOfferedItemOpens();
    }
}

TEST_F(RunFailures, FixedItemsOfGraphsAStoppedRunDeletedComeBackWithTheNextResults)
{
    WriteModuleGraph({875, 647});
    DownloadSucceeds();
    const QByteArray draws =
        "cp module_graph.bmp img/QV_MT_Refresh_00.bmp\ncp module_graph.bmp img/QV_MT_Refresh_07.bmp\n";
    StandIn("QV_MT_Refresh", draws);
    MainFrm->BtnMTRefresh->click();
    TFrmViewer &v = *FrmViewer;
    ASSERT_EQ(v.windowTitle(), "MT0 Refresh Rate");

    StandIn("QV_MT_Refresh", "exit 2\n");
    MainFrm->BtnMTRefresh->click();
    ASSERT_EQ(Status().last(), "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------");
    EXPECT_TRUE(v.MnuViews_Refresh->Visible());
    EXPECT_FALSE(v.MT01->Visible());
    EXPECT_FALSE(v.MT71->Visible());
    EXPECT_TRUE(v.MT11->Visible()) << "an item whose graph the run did not delete stays offered";
    EXPECT_EQ(v.windowTitle(), "No graph: img/QV_MT_Refresh_00.bmp was deleted by a run that stopped");

    StandIn("QV_MT_Refresh", draws);
    MainFrm->BtnMTRefresh->click();
    EXPECT_TRUE(v.MT01->Visible());
    EXPECT_TRUE(v.MT71->Visible());
    EXPECT_EQ(v.windowTitle(), "MT0 Refresh Rate");
}

TEST_F(RunFailures, EveryFailingStepEndsWithItsLineAndNotCompletedAndLeavesNoWaitWindow)
{
    WriteModuleGraph({960, 720});
    ASSERT_TRUE(QFile::copy("module_graph.bmp", "graph.bmp"));
    const QByteArray goodList = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    struct Case {
        const char *name;
        qv::SpeedButton *TMainFrm::*button;
        void (*arrange)();
        const char *reason; // what the line before the empty line and NOT COMPLETED holds
    };
    const Case cases[] = {
        {"download configuration cannot be written", &TMainFrm::BtnLTC,
         [] { ASSERT_TRUE(QDir().mkpath("Tarsel_download.cfg/kept")); }, "Tarsel_download.cfg"},
        {"download reports an error", &TMainFrm::BtnLTC,
         [] { StandIn("Tarsel_download", "printf 'ERROR: server unreachable\\r\\n' > downloaded.lst\n"); },
         "ERROR: server unreachable"},
        {"module crashes", &TMainFrm::BtnLTC, [] { StandIn("QV_LTC", "kill -SEGV $$\n"); },
         "ERROR: QV_LTC ended by signal 11"},
        {"converter crashes", &TMainFrm::BtnFCDF,
         [] {
             StandIn("QV_FCDF", "cp graph.bmp img/QV_FCDF_PRN120.png\n");
             StandIn("img/Pixmorph", "kill -SEGV $$\n");
         },
         "ERROR: Pixmorph ended by signal 11"},
        {"converter cannot start", &TMainFrm::BtnFCDF,
         [] {
             StandIn("QV_FCDF", "cp graph.bmp img/QV_FCDF_PRN120.png\n");
             QFile::remove("img/Pixmorph");
         },
         "ERROR: cannot start"},
        {"module writes no graph to crop", &TMainFrm::BtnMTDistrib,
         [] { StandIn("QV_MT_Distrib", "echo QV_MT_Distrib: nothing drawn\n"); }, "hist_mt.png.bmp"},
        {"graph that cannot be stamped", &TMainFrm::BtnLTC,
         [] { StandIn("QV_LTC", "echo not a bitmap > img/QV_LTC_PRN005_1.bmp\n"); },
         "ERROR: cannot stamp the notice onto img/QV_LTC_PRN005_1.bmp"},
        {"graph cut short", &TMainFrm::BtnLTC,
         [] { StandIn("QV_LTC", "head -c 5000 graph.bmp > img/QV_LTC_PRN005_1.bmp\n"); },
         "QV_LTC_PRN005_1.bmp\" is cut short: it has 5000 of its 2073654 bytes"},
        {"converter names an image it could not convert", &TMainFrm::BtnFCDF,
         [] { StandIn("QV_FCDF", "echo broken > img/QV_FCDF_PRN120.png\n"); },
         "ERROR: Pixmorph could not convert img/QV_FCDF_PRN120.png"},
        {"converter ends with a status other than 0", &TMainFrm::BtnFCDF,
         [] {
             StandIn("QV_FCDF", "cp graph.bmp img/QV_FCDF_PRN120.png\n");
             StandIn("img/Pixmorph", "exit 3\n");
         },
         "ERROR: Pixmorph ended with exit status 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DownloadSucceeds();
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        ui_.modalAnswer = qv::mrOk;
        MainFrm->Status->Lines().Clear();
        FrmViewer->hide();
        (MainFrm->*c.button)->click();

        const QStringList lines = Status();
        ASSERT_GE(lines.size(), 3) << StatusText().toStdString();
        EXPECT_EQ(lines.last(2), (QStringList{"", kNotCompleted})) << StatusText().toStdString();
        EXPECT_TRUE(lines[lines.size() - 3].contains(c.reason)) << StatusText().toStdString();
        EXPECT_FALSE(lines.contains("GRAPHICAL OUTPUT FULLY PRODUCED."));
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_FALSE(PleaseWaitOnScreen());
        EXPECT_FALSE(FrmViewer->isVisible());
        EXPECT_TRUE(MainFrm->ToolBar1->isEnabled());
        ui_.errors.clear();
        // What the case broke is mended for the next.
        QDir("Tarsel_download.cfg").removeRecursively();
        for (const char *program : {"img/Pixmorph", "QV_LTC"}) {
            QFile::remove(program);
            ASSERT_TRUE(QFile::link(BuiltProgram(program), program));
        }
    }
}

// Deleting the old graphs cannot be skipped: they would pass for this run's.
TEST_F(RunFailures, ImageFolderThatCannotBeListedStopsTheRunBeforeTheModule)
{
    DownloadSucceeds();
    for (const char *module : {"QV_LTC", "QV_FCDF"})
        StandIn(module, "touch module-ran\n");
    ASSERT_TRUE(QDir().rename("img", "img.kept"));
    ASSERT_TRUE(QFile::link("img", "img")); // a loop of links: no one can list it, root neither
    // Deletions unguarded, and guarded ones, whose other failures the run passes over.
    for (qv::SpeedButton *button : {MainFrm->BtnLTC, MainFrm->BtnFCDF}) {
        SCOPED_TRACE(button->objectName().toStdString());
        MainFrm->Status->Lines().Clear();
        button->click();
        EXPECT_EQ(Status().last(4), (QStringList{"ERROR: cannot list img: Too many levels of symbolic links",
                                                 "Previous results NOT cleared", "", kNotCompleted}))
            << StatusText().toStdString();
        EXPECT_FALSE(QFile::exists("module-ran"));
        EXPECT_TRUE(MainFrm->ToolBar1->isEnabled());
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    }
    QFile::remove("img");
    QDir().rename("img.kept", "img");
}

// An old graph that stays would pass for this run's, or the new one could not be written in
// its place: the run names it and stops before the module. A name taken by a folder that
// holds a file stays for every user, root too.
TEST_F(RunFailures, OldGraphThatCannotBeDeletedStopsTheRunBeforeTheModule)
{
    DownloadSucceeds();
    for (const char *module : {"QV_LTC", "QV_FCDF", "QV_MT_GAP", "QV_MT_Distrib"})
        StandIn(module, "touch module-ran\n");
    const struct Case {
        const char *name;
        qv::SpeedButton *TMainFrm::*button;
        std::function<bool()> arrange; // false: the case cannot be made to fail here
        QStringList errors;
    } cases[] = {
        {"graph of a pattern, unguarded", &TMainFrm::BtnLTC,
         [] { return QDir().mkpath("img/QV_LTC_PRN005_1.bmp/kept"); },
         {"ERROR: cannot delete img/QV_LTC_PRN005_1.bmp: Is a directory"}},
        {"temporary of a graph's write", &TMainFrm::BtnLTC,
         [] { return QDir().mkpath("img/.QV_LTC_PRN005_2.bmp.Ab12Cd/kept"); },
         {"ERROR: cannot delete img/.QV_LTC_PRN005_2.bmp.Ab12Cd: Is a directory"}},
        {"graphs of two patterns, guarded", &TMainFrm::BtnFCDF,
         [] { return QDir().mkpath("img/QV_FCDF_PRN120.png/kept") && QDir().mkpath("img/QV_FCDF_PRN120.png.bmp/kept"); },
         {"ERROR: cannot delete img/QV_FCDF_PRN120.png: Is a directory",
          "ERROR: cannot delete img/QV_FCDF_PRN120.png.bmp: Is a directory"}},
        {"first of two graphs by name, guarded", &TMainFrm::BtnMsgGaps,
         [] { return QDir().mkpath("img/QV_MT_GAP_1.bmp/kept"); },
         {"ERROR: cannot delete img/QV_MT_GAP_1.bmp: Is a directory"}},
        {"image by its name", &TMainFrm::BtnMTDistrib,
         [] { return QDir().mkpath("img/hist_mt.png/kept"); },
         {"ERROR: cannot delete img/hist_mt.png: Is a directory"}},
        {"img not writable", &TMainFrm::BtnLTC,
         [] {
             QFile("img/QV_LTC_PRN005_1.bmp").open(QIODevice::WriteOnly);
             ::chmod("img", 0555);
             // Whoever may write any folder (root) deletes it all the same.
             return ::access("img", W_OK) != 0;
         },
         {"ERROR: cannot delete img/QV_LTC_PRN005_1.bmp: Permission denied"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The message loss run deletes it after the one it cannot: the pass goes on.
        ASSERT_TRUE(QFile("img/QV_MT_GAP_2.bmp").open(QIODevice::WriteOnly));
        if (!c.arrange()) {
            ::chmod("img", 0755);
            std::cout << "[ SKIPPED  ] " << c.name << ": this user deletes in any folder\n";
            continue;
        }
        MainFrm->Status->Lines().Clear();
        (MainFrm->*c.button)->click();
        ::chmod("img", 0755);
        const QStringList expected = c.errors + QStringList{QStringLiteral("Previous results NOT cleared: %1 file(s) of "
                                                                           "img could not be deleted")
                                                                .arg(c.errors.size()),
                                                            "", kNotCompleted};
        EXPECT_EQ(Status().last(expected.size()), expected) << StatusText().toStdString();
        EXPECT_FALSE(Status().contains("Processing the Messages...."));
        EXPECT_FALSE(QFile::exists("module-ran"));
        EXPECT_EQ(QFile::exists("img/QV_MT_GAP_2.bmp"), c.button != &TMainFrm::BtnMsgGaps);
        EXPECT_TRUE(MainFrm->ToolBar1->isEnabled());
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_FALSE(PleaseWaitOnScreen());
        // Mended for the next case.
        for (const QString &folder : QDir("img").entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir("img/" + folder).removeRecursively();
    }
}

// The run's graphs are shown whole: a file it cannot delete after them is named and fails
// nothing, and the next run of the analysis stops before its module until it is gone.
TEST_F(RunFailures, FileThatStaysAtTheEndIsNamedAndStopsTheNextRun)
{
    DownloadSucceeds();
    WriteModuleGraph({640, 500});
    StandIn("QV_MT_Distrib", "touch module-ran\nmkdir -p img/hist_mt.png/kept\ncp module_graph.bmp img/hist_mt.png.bmp\n");
    MainFrm->BtnMTDistrib->click();
    EXPECT_EQ(Status().last(8), (QStringList{"Plotting Graphs... Please Wait.", "", "GRAPHICAL OUTPUT FULLY PRODUCED.", "",
                                             "WARNING: cannot delete img/hist_mt.png: Is a directory", "",
                                             "-------ANALYSIS COMPLETED ------", ""}))
        << StatusText().toStdString();
    EXPECT_TRUE(FrmViewer->isVisible());
    EXPECT_TRUE(QFile::remove("module-ran"));

    MainFrm->Status->Lines().Clear();
    MainFrm->BtnMTDistrib->click();
    EXPECT_EQ(Status().last(4), (QStringList{"ERROR: cannot delete img/hist_mt.png: Is a directory",
                                             "Previous results NOT cleared: 1 file(s) of img could not be deleted", "",
                                             kNotCompleted}))
        << StatusText().toStdString();
    EXPECT_FALSE(QFile::exists("module-ran"));
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
}

} // namespace
