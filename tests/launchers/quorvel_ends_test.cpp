// Quorvel ended, killed while its module works as the system or a user kills it (SIGKILL, a
// crash, the out-of-memory killer), or closed after a run: the module and what it started
// end within moments, and the next Quorvel in the working folder runs its analysis
// undisturbed by the old module.
#include "tests/launchers/RunFixture.h"
#include "tests/runner/ProcessState.h"
#include "tests/Within.h"

#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

// A process of the test's own whose process id is pid, in a session and so in a process group
// of its own: a "setsid sleep 60" that has been given an id that an ended process left.
// Choosing the id needs root; returns -errno when it cannot be had.
pid_t StartWithPid(pid_t pid)
{
    clone_args args{};
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<uintptr_t>(&pid);
    args.set_tid_size = 1;
    const long rc = ::syscall(SYS_clone3, &args, sizeof args);
    if (rc == 0) {
        // Forked from a program with threads: only calls that are safe there.
        if (::setsid() < 0)
            ::_exit(1);
        char *argv[] = {const_cast<char *>("sleep"), const_cast<char *>("60"), nullptr};
        ::execv("/bin/sleep", argv);
        ::_exit(127);
    }
    return rc < 0 ? pid_t(-errno) : pid_t(rc);
}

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
// to any new process, one of another program in a session of its own too: Quorvel's end
// reaches only the groups of its children that still have a process, and never the one that
// took such an id over.
TEST_F(QuorvelEnds, AGroupIdPassedOnAfterItsProcessesEndedIsLeftAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a process a chosen id needs root";
    const struct Case {
        const char *name;
        const char *ended; // the file holding the id of the child that has ended
        QByteArray module;
        bool killed;       // SIGKILL while the module works; else closed after the run
        bool guardReplaced; // the guard killed once the id has passed on, and replaced
    } cases[] = {
        {"the run's module has ended; Quorvel is closed after the run", "module.pid",
         "echo $$ > module.pid\n"
         "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n",
         false, false},
        {"the download tool has ended; Quorvel is killed while the module works", "download.pid",
         "echo $$ > module.pid\necho QV_MONITOR: working\nsleep 60\n", true, false},
        // The new guard is told only the groups that are still Quorvel's, however long ago
        // the last child ended.
        {"the run's module has ended; its guard is replaced, then Quorvel is closed", "module.pid",
         "echo $$ > module.pid\n"
         "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n",
         false, true},
    };
    StandIn("Tarsel_download",
            "echo $$ > download.pid\nprintf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n");
    WriteDownloadConfiguration();
    WriteModuleGraph(QSize(875, 647));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"module.pid", "download.pid", "close-now"})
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
        // Reaped by Quorvel: its id is free. The guard looks a few times a second.
        ASSERT_TRUE(Within(30000, [&] { return ProcessState(ended) == 0; }));
        QThread::msleep(1000);

        OwnProcess taker{StartWithPid(ended)};
        ASSERT_EQ(taker.pid, ended) << std::strerror(-taker.pid);
        ASSERT_TRUE(Within(5000, [&] { return ProcessName(taker.pid) == "sleep"; }));
        ASSERT_EQ(ProcessGroup(taker.pid), ended) << "a group of its own, with the ended child's id";

        if (c.guardReplaced) {
            ASSERT_EQ(ProcessName(guard), "Quorvel-guard");
            ASSERT_EQ(::kill(guard, SIGKILL), 0);
            guard = GuardOf(quorvel.processId(), guard);
            ASSERT_GT(guard, 0) << "no new guard";
        }
        if (c.killed) {
            ASSERT_FALSE(Ended(module));
            quorvel.kill(); // SIGKILL
        } else {
            QFile closeNow("close-now");
            ASSERT_TRUE(closeNow.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(quorvel.waitForFinished(30000));
        if (c.killed) {
            EXPECT_TRUE(Within(2500, [&] { return Ended(module); })) << "module " << ProcessState(module);
        }
        // The guard has done all it does.
        ASSERT_TRUE(Within(5000, [&] { return Ended(guard); }));
        EXPECT_FALSE(Ended(taker.pid)) << "the process that took the ended child's id was signalled";
    }
}

// A guard that died (killed, out of memory) is reaped and replaced at once: Status says so,
// the new guard holds the working folder as the old one did and knows the module that works,
// so that a Quorvel killed after that still has its module ended.
TEST_F(QuorvelEnds, AGuardThatDiedIsReapedSaidInStatusAndReplaced)
{
    const struct Case {
        const char *name;
        bool killed; // SIGKILL once the new guard runs; else the run goes on to its end
    } cases[] = {
        {"the run goes on to its end", false},
        {"Quorvel is then killed while its module works", true},
    };
    DownloadSucceeds();
    WriteDownloadConfiguration();
    WriteModuleGraph(QSize(875, 647));
    StandIn("QV_MONITOR", "echo $$ > module.pid\n"
                          "i=0; while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done\n"
                          "cp module_graph.bmp img/QV_MONITOR_ALLPRN.bmp\necho QV_MONITOR: drawn\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *file : {"module.pid", "go"})
            QFile::remove(file);

        QProcess quorvel;
        quorvel.start(kDriver, {});
        ASSERT_TRUE(quorvel.waitForStarted(10000));
        ASSERT_TRUE(Within(30000, [] { return PidIn("module.pid") > 0; }))
            << quorvel.readAllStandardError().toStdString();
        const pid_t module = PidIn("module.pid");
        const pid_t old = GuardOf(quorvel.processId());
        ASSERT_GT(old, 0);
        ASSERT_EQ(::kill(old, SIGKILL), 0);

        const pid_t renewed = GuardOf(quorvel.processId(), old);
        ASSERT_GT(renewed, 0) << "no new guard";
        EXPECT_TRUE(Within(5000, [&] { return ProcessState(old) == 0; })) << "the old guard is reaped";
        EXPECT_TRUE(HoldsLockOn(renewed, work_.path()));

        if (c.killed) {
            ASSERT_FALSE(Ended(module));
            quorvel.kill(); // SIGKILL
            ASSERT_TRUE(quorvel.waitForFinished(30000));
            EXPECT_TRUE(Within(2500, [&] { return Ended(module); })) << "module " << ProcessState(module);
            EXPECT_TRUE(Within(5000, [&] { return Ended(renewed); }));
            continue;
        }
        QFile go("go");
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
        ASSERT_TRUE(quorvel.waitForFinished(60000));
        const QString status = QString::fromUtf8(quorvel.readAllStandardOutput());
        EXPECT_TRUE(status.contains(QStringLiteral("Quorvel-guard (process %1) ended by signal 9 (Killed); "
                                                   "a new Quorvel-guard (process %2) takes its place.")
                                        .arg(old)
                                        .arg(renewed)))
            << status.toStdString();
        EXPECT_TRUE(status.contains("QV_MONITOR: drawn")) << status.toStdString();
        EXPECT_TRUE(status.contains("-------ANALYSIS COMPLETED ------")) << status.toStdString();
        EXPECT_EQ(quorvel.exitCode(), 0);
    }
}

} // namespace
