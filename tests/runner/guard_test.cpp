// The guard that starts every child of this program (built with the child process tests, which
// then run through it): the child's process id stays its own until no process of its group
// runs, a guard that does not answer holds nothing up, and a guard started anew is as small as
// the first.
#include "platform/core/FolderLock.h"
#include "platform/core/Process.h"
#include "tests/Within.h"
#include "tests/runner/ChosenId.h"
#include "tests/runner/ProcessState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using qv::ChildGuard;
using qv::ChildProcess;

namespace {

const QString kHelper = QStringLiteral(QV_CHILD_HELPER);

// Every test of this program runs with the guard, which keeps a locked folder open as the
// program keeps its working folder.
class GuardRuns : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The same program checks the children started here, when so asked.
        if (qEnvironmentVariableIsSet("QV_TEST_WITHOUT_GUARD"))
            return;
        ASSERT_TRUE(folder_.isValid());
        ASSERT_EQ(lock_.Take(folder_.path()), qv::FolderLock::Result::Taken);
        ASSERT_TRUE(ChildGuard::Start(QStringLiteral(QV_GUARD_PROGRAM), lock_.Descriptor()));
        ChildGuard::OnReplaced([](const ChildGuard::Replacement &r) { replacements.push_back(r); });
    }
    static QString Folder() { return folder_.path(); }
    static bool Runs() { return !qEnvironmentVariableIsSet("QV_TEST_WITHOUT_GUARD"); }
    static inline std::vector<ChildGuard::Replacement> replacements;

private:
    static inline QTemporaryDir folder_;
    static inline qv::FolderLock lock_;
};
const auto *const kGuardRuns = ::testing::AddGlobalTestEnvironment(new GuardRuns);

// The tests of the guard itself.
class Guard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GuardRuns::Runs())
            GTEST_SKIP() << "children are started without the guard here";
    }
};

// The parent of pid as /proc tells it, 0 when there is no such process.
pid_t ParentOf(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("PPid:"))
            return pid_t(line.mid(5).trimmed().toInt());
    return 0;
}

// The resident memory of pid in kB.
long ResidentKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void EndOwn(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Started by the guard, as its child, whatever the environment holds: with its standard three,
// and the kept folder as descriptor 3; nothing else of this program or the guard.
TEST_F(Guard, StartsEachChildAsItsParentWithTheKeptFolderAndNothingElse)
{
    const struct Case {
        const char *name;
        int large; // variables of 100 kB added to the environment
    } cases[] = {
        {"a usual environment", 0},
        {"an environment larger than a packet", 3},
    };
    // A descriptor this program holds open on exec.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.large; ++i)
            qputenv(QByteArray("QV_GUARD_TEST_LARGE") + QByteArray::number(i), QByteArray(100000, 'e'));
        ChildProcess child;
        const auto start = [&] { child.Start(kHelper, {"out:ready\\n", "sleep:20000"}); };
        EXPECT_NO_THROW(start());
        for (int i = 0; i < c.large; ++i)
            qunsetenv(QByteArray("QV_GUARD_TEST_LARGE") + QByteArray::number(i));
        const pid_t pid = child.Pid();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(ParentOf(pid), ChildGuard::Pid());
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/3").arg(pid)), GuardRuns::Folder());
        // Once it is at work: while it starts, the system opens its libraries for a moment.
        QByteArray ready;
        char buffer[16];
        for (qint64 n; !ready.contains('\n') && (n = child.Read(buffer, sizeof buffer)) > 0;)
            ready.append(buffer, n);
        ASSERT_EQ(ready, "ready\n");
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        QStringList targets;
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            targets << fd + " " + QFile::symLinkTarget(fds.filePath(fd));
        EXPECT_EQ(targets.size(), 4) << targets.join(", ").toStdString();
        child.Stop({}, 200);
        EXPECT_EQ(ProcessState(pid), 0);
    }
    ::close(open);
}

// A child that has ended keeps its process id, and its group's, taken while a process it
// started in its group runs: the guard may still signal that group, and no other process may
// have its id meanwhile. Once the last of them has gone, the id is free at once.
TEST_F(Guard, AnEndedChildsIdStaysTakenWhileItsGroupRunsAndIsFreedAfter)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a process a chosen id needs root";
    ChildProcess child;
    child.Start(kHelper, {"grandchild:60000", "out:ended\\n"});
    const pid_t group = child.Pid();
    ASSERT_GT(group, 0);
    child.ReadPieces({}, [](const QByteArray &) {});
    ASSERT_TRUE(child.WaitForEnd({}).Normal());
    // The process it left in its group.
    pid_t grandchild = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const pid_t pid = pid_t(entry.toInt());
        if (pid > 0 && pid != group && ProcessGroup(pid) == group)
            grandchild = pid;
    }
    ASSERT_GT(grandchild, 0);
    ASSERT_EQ(ProcessState(group), 'Z') << "the child has ended and waits, unreaped";
    EXPECT_EQ(StartWithPid(group, 200), -EEXIST);

    ASSERT_EQ(::kill(grandchild, SIGKILL), 0);
    const pid_t taker = StartWithPid(group, 5000);
    EXPECT_EQ(taker, group) << std::strerror(-taker);
    EndOwn(taker);
    child.Finish();
}

// A guard that does not answer (stopped) holds no start up for longer than it is waited for,
// and none after: a new guard takes the starts, many more than a socket's worth, while this
// process serves its events.
TEST_F(Guard, AStoppedGuardIsReplacedAndHoldsNothingUp)
{
    GuardRuns::replacements.clear();
    const pid_t stopped = ChildGuard::Pid();
    ASSERT_GT(stopped, 0);
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    ASSERT_TRUE(Within(5000, [&] { return ProcessState(stopped) == 'T'; }));
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } goOn{stopped};

    int pumps = 0;
    for (int i = 0; i < 300; ++i) {
        ChildProcess child;
        child.Start(kHelper, {"out:run\\n"}, [&] { ++pumps; });
        const pid_t pid = child.Pid();
        QByteArray text;
        child.ReadPieces({}, [&](const QByteArray &piece) { text += piece; });
        ASSERT_EQ(text, "run\n") << "start " << i;
        ASSERT_TRUE(child.WaitForEnd({}).Normal()) << "start " << i;
        if (i == 0) {
            EXPECT_GT(pumps, 10) << "events are served while the guard is waited for";
            EXPECT_GT(pid, 0);
        }
    }
    ASSERT_EQ(GuardRuns::replacements.size(), 1u);
    EXPECT_EQ(GuardRuns::replacements[0].ended, stopped);
    EXPECT_FALSE(GuardRuns::replacements[0].answered);
    EXPECT_EQ(GuardRuns::replacements[0].started, ChildGuard::Pid());
    EXPECT_EQ(ProcessState(stopped), 'T') << "left as it is";
}

// A guard that was stopped and replaced goes on with what it started once it is let go on,
// while this program runs: it ends nothing of it, and stays until this program ends.
TEST_F(Guard, AStoppedGuardThatGoesOnKeepsWhatItStarted)
{
    ChildProcess working;
    working.Start(kHelper, {"out:working\\n", "sleep:600", "out:done\\n"});
    const pid_t stopped = ChildGuard::Pid();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    ASSERT_TRUE(Within(5000, [&] { return ProcessState(stopped) == 'T'; }));
    {
        ChildProcess next;
        next.Start(kHelper, {"out:next\\n"});
        next.ReadPieces({}, [](const QByteArray &) {});
        ASSERT_TRUE(next.WaitForEnd({}).Normal());
    }
    ASSERT_NE(ChildGuard::Pid(), stopped);
    ASSERT_EQ(::kill(stopped, SIGCONT), 0);
    QByteArray text;
    working.ReadPieces({}, [&](const QByteArray &piece) { text += piece; });
    const qv::ChildEnd end = working.WaitForEnd({});
    EXPECT_EQ(text, "working\ndone\n");
    EXPECT_TRUE(end.Normal()) << int(end.kind) << " " << end.value;
    const char state = ProcessState(stopped);
    EXPECT_TRUE(state == 'S' || state == 'R') << "state " << state;
}

// A guard started in the place of one that died holds no copy of this program's memory,
// however much this program holds.
TEST_F(Guard, AGuardStartedAnewIsAsSmallAsTheFirst)
{
    const pid_t first = ChildGuard::Pid();
    ASSERT_GT(first, 0);
    const long firstKb = ResidentKb(first);
    ASSERT_GT(firstKb, 0);
    std::vector<char> held(256 << 20, 1); // a large graph's picture
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(Within(5000, [&] {
        ChildGuard::Check();
        return ChildGuard::Pid() > 0 && ChildGuard::Pid() != first;
    }));
    const pid_t renewed = ChildGuard::Pid();
    // Started: it has read its program and set itself up.
    ChildProcess child;
    child.Start(kHelper, {"out:x\\n"});
    child.ReadPieces({}, [](const QByteArray &) {});
    child.WaitForEnd({});
    EXPECT_LE(ResidentKb(renewed), firstKb + 512) << "the first had " << firstKb << " kB";
    EXPECT_EQ(held[held.size() / 2], 1);
}

} // namespace
