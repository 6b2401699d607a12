// Quorvel ended, killed while its module works as the system or a user kills it (SIGKILL, a
// crash, the out-of-memory killer), or closed after a run: the module and what it started
// end within moments, and the next Quorvel in the working folder runs its analysis
// undisturbed by the old module.
#include "tests/launchers/RunFixture.h"
#include "tests/runner/ChosenId.h"
#include "tests/runner/ProcessState.h"
#include "tests/Within.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kDriver = QStringLiteral(QV_QUORVEL_DRIVER);

// Whether pid has ended (reaped, or waiting for its adopter to reap it).
bool Ended(pid_t pid)
{
    const char state = ProcessState(pid);
    return state == 0 || state == 'Z';
}

using QuorvelEnds = AnalysisRunFixture;

const QByteArray kGuardName = "Quorvel-guard";

// The guard of the Quorvel whose process id is quorvel, once it runs; 0 when none has come
// within 10 s. A guard other than skip, which has ended.
pid_t GuardOf(pid_t quorvel, pid_t skip = 0)
{
    pid_t guard = 0;
    Within(10000, [&] {
        for (pid_t g : ChildrenNamed(quorvel, kGuardName))
            if (g != skip)
                guard = g;
        return guard > 0;
    });
    return guard;
}

// StartWithPid on a thread of its own, from now on: the id is taken within microseconds of
// its coming free.
struct IdTaker {
    std::atomic<pid_t> taken{0};
    std::thread thread;
    explicit IdTaker(pid_t pid)
        : thread([this, pid] { taken = StartWithPid(pid, 60000); })
    {
    }
    pid_t Wait()
    {
        if (thread.joinable())
            thread.join();
        return taken;
    }
    ~IdTaker() { Wait(); }
};

// Ends and reaps a process the test started itself.
struct OwnProcess {
    pid_t pid = -1;
    ~OwnProcess()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
};

void WriteDownloadConfiguration()
{
    QFile cfg("Tarsel_download.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("192.0.2.10\r\nPRN120\r\n0\r\n");
}

// A module that works until the file "go" exists (a minute at most).
const QByteArray kWaitsForGo = "echo $$ > module.pid\n"
                               "i=0; while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
                               "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n";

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
    WriteDownloadConfiguration();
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

// Once every process of a child's group has ended and been reaped, the group's id may pass
// to any new process, one of another program in a session of its own too, within microseconds:
// Quorvel's end, or a guard's, never reaches the process that took such an id over, whatever
// moment it came free at.
TEST_F(QuorvelEnds, AGroupIdPassedOnAfterItsProcessesEndedIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a process a chosen id needs root";
    enum class Then {
        Closed,        // Quorvel is closed after the run
        Killed,        // Quorvel is killed while the module works
        GuardReplaced, // the guard is killed once the id has passed on, then Quorvel is closed
        GuardStopped,  // the guard is stopped while the module ends, then goes on; Quorvel is closed
    };
    const struct Case {
        const char *name;
        const char *ended; // the file holding the id of the child that ends
        QByteArray module;
        Then then;
        bool takenAtKill; // the id is taken only once Quorvel is killed (the module ends then)
    } cases[] = {
        {"the run's module has ended; Quorvel is closed after the run", "module.pid",
         "echo $$ > module.pid\n"
         "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n",
         Then::Closed, false},
        {"the download tool has ended; Quorvel is killed while the module works", "download.pid",
         "echo $$ > module.pid\necho QV_MONITOR: working\nsleep 60\n", Then::Killed, false},
        {"the module ends at the guard's SIGTERM once Quorvel is killed", "module.pid",
         "echo $$ > module.pid\necho QV_MONITOR: working\nsleep 60\n", Then::Killed, true},
        {"the run's module has ended; its guard is replaced, then Quorvel is closed", "module.pid",
         "echo $$ > module.pid\n"
         "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n",
         Then::GuardReplaced, false},
        {"the module ends while the guard is stopped; it goes on, then Quorvel is closed", "module.pid",
         kWaitsForGo, Then::GuardStopped, false},
    };
    StandIn("Tarsel_download",
            "echo $$ > download.pid\nprintf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n");
    WriteDownloadConfiguration();
    WriteModuleGraph(QSize(875, 647));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"module.pid", "download.pid", "close-now", "go"})
            QFile::remove(file);
        StandIn("QV_MONITOR", c.module);

        QProcess quorvel;
        quorvel.start(kDriver, {"--close-when", "close-now"});
        ASSERT_TRUE(quorvel.waitForStarted(10000));
        ASSERT_TRUE(Within(30000, [&] { return PidIn(c.ended) > 0 && PidIn("module.pid") > 0; }))
            << quorvel.readAllStandardError().toStdString();
        const pid_t ended = PidIn(c.ended), module = PidIn("module.pid");
        pid_t guard = GuardOf(quorvel.processId());
        ASSERT_GT(guard, 0);
        std::vector<pid_t> guards{guard};

        std::unique_ptr<IdTaker> taker;
        if (!c.takenAtKill)
            taker = std::make_unique<IdTaker>(ended);
        // A guard stopped by the test goes on however the case ends.
        struct Continue {
            pid_t pid = 0;
            ~Continue()
            {
                if (pid > 0)
                    ::kill(pid, SIGCONT);
            }
        } goOn;
        if (c.then == Then::GuardStopped) {
            ASSERT_EQ(::kill(guard, SIGSTOP), 0);
            goOn.pid = guard;
            ASSERT_TRUE(Within(5000, [&] { return ProcessState(guard) == 'T'; }));
            QFile go("go");
            ASSERT_TRUE(go.open(QIODevice::WriteOnly));
            // The run ends meanwhile, without the guard.
            QByteArray status;
            EXPECT_TRUE(Within(30000, [&] {
                quorvel.waitForReadyRead(20);
                status += quorvel.readAllStandardOutput();
                return status.contains("-------ANALYSIS COMPLETED ------");
            })) << status.toStdString();
            // Ended, and kept unreaped by the stopped guard: its id is not free.
            EXPECT_EQ(ProcessState(module), 'Z');
            EXPECT_EQ(taker->taken, 0) << "the id passed on while its guard was stopped";
            ASSERT_EQ(::kill(guard, SIGCONT), 0);
        }
        if (taker) {
            const pid_t taken = taker->Wait();
            ASSERT_EQ(taken, ended) << std::strerror(-taken);
        }
        if (c.then == Then::GuardReplaced) {
            ASSERT_EQ(ProcessName(guard), "Quorvel-guard");
            ASSERT_EQ(::kill(guard, SIGKILL), 0);
            guard = GuardOf(quorvel.processId(), guard);
            ASSERT_GT(guard, 0) << "no new guard";
            guards.push_back(guard);
        }
        if (c.then == Then::Killed) {
            ASSERT_FALSE(Ended(module));
            quorvel.kill(); // SIGKILL
            if (c.takenAtKill)
                taker = std::make_unique<IdTaker>(ended);
        } else {
            QFile closeNow("close-now");
            ASSERT_TRUE(closeNow.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(quorvel.waitForFinished(60000));
        if (c.then == Then::Killed) {
            EXPECT_TRUE(Within(2500, [&] { return Ended(module); })) << "module " << ProcessState(module);
        }
        OwnProcess newcomer{taker->Wait()};
        ASSERT_EQ(newcomer.pid, ended) << std::strerror(-newcomer.pid);
        ASSERT_TRUE(Within(5000, [&] { return ProcessName(newcomer.pid) == "sleep"; }));
        ASSERT_EQ(ProcessGroup(newcomer.pid), ended) << "a group of its own, with the ended child's id";
        // The guards have done all they do.
        for (pid_t g : guards)
            ASSERT_TRUE(Within(5000, [&] { return Ended(g); }));
        EXPECT_FALSE(Ended(newcomer.pid)) << "the process that took the ended child's id was signalled";
    }
}

// A guard that died (killed, out of memory) is reaped and replaced at once: Status says so,
// the new guard holds the working folder as the old one did, and the run goes on to its end.
TEST_F(QuorvelEnds, AGuardThatDiedIsReapedSaidInStatusAndReplaced)
{
    DownloadSucceeds();
    WriteDownloadConfiguration();
    WriteModuleGraph(QSize(875, 647));
    StandIn("QV_MONITOR", kWaitsForGo);
    for (const char *file : {"module.pid", "go"})
        QFile::remove(file);

    QProcess quorvel;
    quorvel.start(kDriver, {});
    ASSERT_TRUE(quorvel.waitForStarted(10000));
    ASSERT_TRUE(Within(30000, [] { return PidIn("module.pid") > 0; }))
        << quorvel.readAllStandardError().toStdString();
    const pid_t old = GuardOf(quorvel.processId());
    ASSERT_GT(old, 0);
    ASSERT_EQ(::kill(old, SIGKILL), 0);

    const pid_t renewed = GuardOf(quorvel.processId(), old);
    ASSERT_GT(renewed, 0) << "no new guard";
    EXPECT_TRUE(Within(5000, [&] { return ProcessState(old) == 0; })) << "the old guard is reaped";
    // Once it has set itself up.
    EXPECT_TRUE(Within(5000, [&] { return HoldsLockOn(renewed, work_.path()); }));

    QFile go("go");
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    ASSERT_TRUE(quorvel.waitForFinished(60000));
    const QString status = QString::fromUtf8(quorvel.readAllStandardOutput());
    EXPECT_TRUE(status.contains(QStringLiteral("Quorvel-guard (process %1) ended by signal 9 (Killed); "
                                               "a new Quorvel-guard (process %2) takes its place.")
                                    .arg(old)
                                    .arg(renewed)))
        << status.toStdString();
    // The module's end went with the guard that started it: said, and judged by its output.
    EXPECT_TRUE(status.contains("QV_MONITOR: how it ended is not known, as the Quorvel-guard that started it "
                                "ended while it ran."))
        << status.toStdString();
    EXPECT_TRUE(status.contains("QV_MONITOR: drawn")) << status.toStdString();
    EXPECT_TRUE(status.contains("-------ANALYSIS COMPLETED ------")) << status.toStdString();
    EXPECT_EQ(quorvel.exitCode(), 0);
}

// A program whose guard has gone (killed alone, or together with Quorvel: "pkill -9 Quorvel"
// ends both) can no longer be ended without the risk of reaching another program's process:
// it runs on, but holds the working folder, so that no new Quorvel starts runs beside it
// there. A new start is refused with a box that names it, until it has ended.
TEST_F(QuorvelEnds, AProgramWhoseGuardHasGoneHoldsTheFolderUntilItEnds)
{
    const struct Case {
        const char *name;
        bool guardFirst; // the guard killed and replaced, then Quorvel killed; else both at once
    } cases[] = {
        {"the guard is killed and replaced, then Quorvel is killed", true},
        {"Quorvel and its guard are killed together", false},
    };
    DownloadSucceeds();
    WriteDownloadConfiguration();
    WriteModuleGraph(QSize(875, 647));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"module.pid", "go"})
            QFile::remove(file);
        StandIn("QV_MONITOR", kWaitsForGo);

        QProcess quorvel;
        quorvel.start(kDriver, {});
        ASSERT_TRUE(quorvel.waitForStarted(10000));
        ASSERT_TRUE(Within(30000, [] { return PidIn("module.pid") > 0; }))
            << quorvel.readAllStandardError().toStdString();
        const pid_t module = PidIn("module.pid");
        const pid_t guard = GuardOf(quorvel.processId());
        ASSERT_GT(guard, 0);
        pid_t lastGuard = guard;
        if (c.guardFirst) {
            ASSERT_EQ(::kill(guard, SIGKILL), 0);
            lastGuard = GuardOf(quorvel.processId(), guard);
            ASSERT_GT(lastGuard, 0) << "no new guard";
            quorvel.kill();
        } else {
            ASSERT_EQ(::kill(pid_t(quorvel.processId()), SIGKILL), 0);
            ASSERT_EQ(::kill(guard, SIGKILL), 0);
        }
        ASSERT_TRUE(quorvel.waitForFinished(30000));
        ASSERT_TRUE(Within(5000, [&] { return Ended(lastGuard); }));
        EXPECT_FALSE(Ended(module)) << "module " << ProcessState(module);

        QProcess refused;
        refused.start(kDriver, {});
        ASSERT_TRUE(refused.waitForStarted(10000));
        QByteArray errors;
        const QByteArray named = QStringLiteral("%1 (QV_MONITOR)").arg(module).toUtf8();
        Within(30000, [&] {
            refused.waitForReadyRead(50);
            errors += refused.readAllStandardError();
            return errors.contains(named);
        });
        refused.kill(); // its box waits for a person
        refused.waitForFinished(10000);
        EXPECT_TRUE(errors.contains("Quorvel is already running in the working folder")) << errors.toStdString();
        EXPECT_TRUE(errors.contains(named)) << errors.toStdString();

        QFile go("go");
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        go.close();
        ASSERT_TRUE(Within(30000, [&] { return Ended(module); }));
        QFile::remove("go");
        StandIn("QV_MONITOR", "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n");
        QProcess next;
        next.start(kDriver, {});
        ASSERT_TRUE(next.waitForFinished(60000));
        const QString status = QString::fromUtf8(next.readAllStandardOutput());
        EXPECT_TRUE(status.contains("-------ANALYSIS COMPLETED ------")) << status.toStdString();
        EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    }
}

} // namespace
