// A program of a run that starts a process in the background and ends, leaving that process
// running with its output (as an outside module leaves a helper or a plot window): the run
// goes on as soon as the program has ended, says so in one line, and leaves the process be.
#include "tests/launchers/RunFixture.h"
#include "tests/runner/ProcessState.h"

#include <QElapsedTimer>
#include <QTimer>
#include <csignal>

namespace {

class ProcessLeftRunning : public AnalysisRunFixture {
protected:
    void TearDown() override
    {
        for (pid_t pid : left_)
            ::kill(pid, SIGKILL);
        AnalysisRunFixture::TearDown();
    }
    // The pid a program of the run wrote into left.pid, kept to be ended after the test.
    pid_t LeftPid()
    {
        const pid_t pid = pid_t(FileBytes("left.pid").trimmed().toInt());
        if (pid > 0)
            left_.push_back(pid);
        return pid;
    }
    std::vector<pid_t> left_;
};

// The Status line that follows the name of a program that left a process holding its output.
const QString kHeld = " has ended; a process it started still holds its output, which is no longer shown.";

// Leaves a process holding the output for 40 seconds and notes its pid.
const QByteArray kLeaveProcess = "sleep 40 &\necho $! > left.pid\n";

TEST_F(ProcessLeftRunning, RunEndsWithItsProgramAndLeavesTheProcessRunning)
{
    QImage graph(960, 720, QImage::Format_RGB32);
    graph.fill(Qt::white);
    ASSERT_TRUE(graph.save("graph.png"));
    const QByteArray download = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    const QByteArray module = "cp graph.png img/QV_FCDF_PRN120.png\necho QV_FCDF: done\n";
    const QByteArray converter = "exec " + BuiltProgram("img/Pixmorph").toUtf8() + "\n";
    const struct Case {
        const char *program; // the one that leaves the process
        QByteArray download, module, converter;
    } cases[] = {
        {"Tarsel_download", download + kLeaveProcess, module, converter},
        {"QV_FCDF", download, kLeaveProcess + module, converter},
        {"Pixmorph", download, module, "sleep 40 &\necho $! > ../left.pid\n" + converter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        QFile::remove("left.pid");
        StandIn("Tarsel_download", c.download);
        StandIn("QV_FCDF", c.module);
        StandIn("img/Pixmorph", c.converter);
        MainFrm->Status->Lines().Clear();

        // The run as a click starts it, inside the message loop, which ends with the run.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [] {
            if (Status().contains("-------ANALYSIS COMPLETED ------") ||
                Status().contains("-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"))
                QCoreApplication::exit(0);
        });
        watch.start();
        QElapsedTimer timer;
        QTimer::singleShot(0, [&] {
            timer.start();
            MainFrm->BtnFCDF->click();
        });
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        deadline.start(60000);
        EXPECT_EQ(app_->Run(), 0);
        const qint64 elapsed = timer.elapsed();
        watch.stop();
        deadline.stop();

        const pid_t left = LeftPid();
        ASSERT_GT(left, 0);
        const char state = ProcessState(left);
        const QString line = QString::fromLatin1(c.program) + kHeld;
        const QStringList lines = Status();
        EXPECT_LT(elapsed, 5000) << "the process left behind lives 40 seconds";
        EXPECT_TRUE(state != 0 && state != 'Z') << "the process left behind runs on, state " << state;
        EXPECT_EQ(lines.count(line), 1) << StatusText().toStdString();
        EXPECT_TRUE(lines.filter("ERROR:").isEmpty()) << StatusText().toStdString();
        ASSERT_GE(lines.size(), kCompletedWithGraph.size());
        EXPECT_EQ(lines.mid(lines.size() - kCompletedWithGraph.size() + 1), kCompletedWithGraph.mid(1))
            << StatusText().toStdString();
        EXPECT_TRUE(MainFrm->ToolBar1->isEnabled());
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
    }
}

} // namespace
