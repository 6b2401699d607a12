// The main window closed while a run's child works, as a user closes it: the child and the
// processes it started end, the period selection is saved, the run shows nothing more, and
// the program's message loop ends.
#include "tests/launchers/RunFixture.h"
#include "platform/gui/Modal.h"
#include "shell/WorkForms.h"
#include "tests/runner/ProcessState.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QPointer>
#include <QTimer>

namespace {

// The program's message loop until it ends; should it not end, the test still does, with
// the deadline's code 99.
int RunWithDeadline(qv::Application &app)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    deadline.start(30000);
    return app.Run();
}

// A program of the working folder that notes its pid, leaves a process of its own behind
// (holding the output, as a download tool's helper would), says it works and then stays
// silent for a minute.
QByteArray SilentProgram(const QByteArray &name, bool ignoresTerm)
{
    return QByteArray(ignoresTerm ? "trap '' TERM\n" : "") + "echo $$ > " + name + ".pid\n" + "sleep 60 &\n" +
           "echo $! > " + name + "-left.pid\n" + "echo " + name + ": working\n" + "sleep 60\n" + "echo " + name +
           ": done\n";
}

using CloseDuringRun = AnalysisRunFixture;

TEST_F(CloseDuringRun, EndsTheChildWhatItStartedAndTheProgramWithTheSelectionSaved)
{
    const struct Case {
        const char *name;
        QByteArray silent; // the program that is silent when the window closes
        bool ignoresTerm;
    } cases[] = {
        {"silent module", "QV_MONITOR", false},
        {"silent module that ignores SIGTERM", "QV_MONITOR", true},
        {"silent download tool", "Tarsel_download", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString silent = QString::fromLatin1(c.silent);
        // A program of its own for each case: closing ends it for good.
        app_.reset();
        app_ = std::make_unique<qv::Application>();
        CreateForms(*app_);
        MainFrm->PRNComboBox->SetItemIndex(0);
        MainFrm->Nh->SetText("1");
        const std::pair<qv::ComboBox *, const char *> fields[] = {
            {MainFrm->D0, "45"}, {MainFrm->Y0, "2006"}, {MainFrm->HH0, "0"},
            {MainFrm->D1, "46"}, {MainFrm->Y1, "2006"}, {MainFrm->HH1, "23"}};
        for (const auto &[box, text] : fields)
            box->SetText(QString::fromLatin1(text));
        DownloadSucceeds();
        StandIn("QV_MONITOR", "touch module-ran\necho QV_MONITOR: done\n");
        StandIn(silent, SilentProgram(c.silent, c.ignoresTerm));
        QFile::remove("frmwrk.cnf");
        QFile::remove("module-ran");

        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (!Status().contains(silent + ": working"))
                return;
            closer.stop();
            MainFrm->close();
        });
        closer.start();
        QTimer::singleShot(0, [] { MainFrm->BtnMonitor->click(); });
        EXPECT_EQ(RunWithDeadline(*app_), 0);

        const pid_t child = PidIn(silent + ".pid");
        const pid_t left = PidIn(silent + "-left.pid");
        ASSERT_GT(child, 0);
        ASSERT_GT(left, 0);
        EXPECT_EQ(ProcessState(child), 0) << "the child is ended and reaped";
        // Ended; its adopter may not have reaped it yet.
        const char leftState = ProcessState(left);
        EXPECT_TRUE(leftState == 0 || leftState == 'Z') << "state " << leftState;

        const QStringList lines = Status();
        EXPECT_FALSE(lines.contains(silent + ": done")) << StatusText().toStdString();
        EXPECT_FALSE(lines.contains("QV_MONITOR: done")) << StatusText().toStdString();
        EXPECT_FALSE(lines.contains("Plotting Graphs... Please Wait.")) << StatusText().toStdString();
        EXPECT_FALSE(QFile::exists("module-ran"));
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_FALSE(FrmViewer->isVisible());
        EXPECT_FALSE(PleaseWait && PleaseWait->isVisible());
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        EXPECT_TRUE(ui_.messages.empty());
        // The selection as the window held it: Last hours, and the From and To fields.
        EXPECT_EQ(FileBytes("frmwrk.cnf"), "1\r\n45\r\n2006\r\n0\r\n46\r\n2006\r\n23\r\n");
    }
}

} // namespace

namespace {

// The window system's close request on the main window while a run shows a dialog: the
// dialog goes as cancelled, the run ends, and so does the program, as at any other moment
// of a run.
TEST_F(CloseDuringRun, CloseRequestWhileARunShowsADialogEndsTheRunAndTheProgram)
{
    const struct Case {
        const char *name;
        void (*start)();
    } cases[] = {
        {"the run's option dialog", [] { MainFrm->BtnXPL->click(); }},
        {"the run's message box",
         [] {
             MainFrm->Period->SetChecked(true);
             MainFrm->HH0->SetText("24");
             MainFrm->BtnMonitor->click();
         }},
    };
    qv::ScopedUserInterface screen(qv::ScreenInterface());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        app_.reset();
        app_ = std::make_unique<qv::Application>();
        CreateForms(*app_);
        MainFrm->PRNComboBox->SetItemIndex(0);
        DownloadSucceeds();
        StandIn("QV_MONITOR", "touch module-ran\n");
        QFile::remove("module-ran");
        MainFrm->show();

        QPointer<QWidget> dialog;
        bool cameUp = false;
        bool modalToQt = false;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *shown = qv::ModalWindow();
            if (!shown || !shown->isVisible())
                return;
            closer.stop();
            cameUp = true;
            dialog = shown;
            // Qt holds back the other windows' input for it (their close requests are
            // delivered all the same).
            modalToQt = shown->windowHandle() && QGuiApplication::modalWindow() == shown->windowHandle();
            QCloseEvent request;
            QCoreApplication::sendEvent(MainFrm->windowHandle(), &request);
        });
        closer.start();
        QTimer::singleShot(0, c.start);
        EXPECT_EQ(RunWithDeadline(*app_), 0);

        ASSERT_TRUE(cameUp);
        EXPECT_TRUE(modalToQt);
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        EXPECT_FALSE(MainFrm->isVisible());
        EXPECT_FALSE(QFile::exists("module-ran"));
    }
}

} // namespace
