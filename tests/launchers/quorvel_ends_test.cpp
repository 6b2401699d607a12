// Quorvel ended, killed while its module works as the system or a user kills it (SIGKILL, a
// crash, the out-of-memory killer), or closed after a run: the module and what it started
// end within moments, and the next Quorvel in the working folder runs its analysis
// undisturbed by the old module.
#include "tests/launchers/RunFixture.h"
#include "tests/runner/ProcessState.h"

#include <QElapsedTimer>
#include <QThread>
#include <csignal>

namespace {

const QString kDriver = QStringLiteral(QV_QUORVEL_DRIVER);

// Whether pid has ended (reaped, or waiting for its adopter to reap it).
bool Ended(pid_t pid)
{
    const char state = ProcessState(pid);
    return state == 0 || state == 'Z';
}

template <typename Condition> bool Within(int ms, Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

using QuorvelEnds = AnalysisRunFixture;

// The module's helper draws a late graph after four seconds, unless it has been ended.
const QByteArray kHelper = "echo $$ > module.pid\n"
                           "(sleep 4; touch late-written; cp late_graph.bmp img/QV_MONITOR_ALLPRN.bmp) &\n"
                           "echo $! > helper.pid\n";

TEST_F(QuorvelEnds, ItsModuleAndWhatTheModuleStartedEndAndTheNextStartRunsAlone)
{
    const struct Case {
        const char *name;
        QByteArray module;
        bool killed; // SIGKILL while the module works; else the window closes after the run
    } cases[] = {
        {"killed while its module works", kHelper + "echo QV_MONITOR: working\nsleep 60\n", true},
        {"closed after a run whose module left its helper running",
         kHelper + "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n", false},
    };
    QFile::remove("QV_MONITOR");
    DownloadSucceeds();
    {
        QFile cfg("Tarsel_download.cfg");
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write("192.0.2.10\r\nPRN120\r\n0\r\n");
    }
    WriteModuleGraph(QSize(875, 647));
    QImage late(QSize(875, 647), QImage::Format_RGB32);
    late.fill(Qt::red);
    qv::SaveBitmapFile(late, "late_graph.bmp", qv::AtLink::Replace);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"module.pid", "helper.pid", "late-written"})
            QFile::remove(file);
        StandIn("QV_MONITOR", c.module);

        QProcess first;
        first.start(kDriver, {});
        ASSERT_TRUE(first.waitForStarted(10000));
        ASSERT_TRUE(Within(30000, [] { return PidIn("helper.pid") > 0 && PidIn("module.pid") > 0; }))
            << first.readAllStandardError().toStdString();
        const pid_t module = PidIn("module.pid"), helper = PidIn("helper.pid");
        if (c.killed) {
            ASSERT_FALSE(Ended(module));
            first.kill(); // SIGKILL
        }
        ASSERT_TRUE(first.waitForFinished(30000));
        EXPECT_TRUE(Within(2500, [&] { return Ended(module) && Ended(helper); }))
            << "module " << ProcessState(module) << ", helper " << ProcessState(helper);

        // The next start in the folder: its own module draws at once; the old helper's late
        // graph would come a moment later.
        StandIn("QV_MONITOR", "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n");
        QProcess next;
        next.start(kDriver, {});
        ASSERT_TRUE(next.waitForFinished(60000));
        const QString status = QString::fromUtf8(next.readAllStandardOutput());
        const QString errors = QString::fromUtf8(next.readAllStandardError());
        EXPECT_TRUE(status.contains("QV_MONITOR: drawn")) << status.toStdString();
        EXPECT_TRUE(status.contains("-------ANALYSIS COMPLETED ------")) << status.toStdString();
        EXPECT_FALSE(errors.contains("already running")) << errors.toStdString();
        EXPECT_EQ(next.exitCode(), 0) << errors.toStdString();
        QThread::msleep(4000);
        EXPECT_FALSE(QFile::exists("late-written"));
        EXPECT_EQ(qv::LoadBitmapFile("img/QV_MONITOR_ALLPRN.bmp").pixelColor(400, 300), QColor(Qt::white));
    }
}

} // namespace
