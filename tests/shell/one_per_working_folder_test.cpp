// One Quorvel per working folder, with the real program: a second start in a folder where
// one runs says so and ends without touching anything there, and a holder that was killed
// leaves no lock behind.
#include "platform/core/FileNames.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "tests/runner/ProcessState.h"
#include "tests/shell/ShellFixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char *const kQuorvel = QV_QUORVEL;

// A Quorvel started in the current folder, its standard error kept; killed and reaped
// when the object goes.
class Started {
public:
    Started()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        char *argv[] = {const_cast<char *>(kQuorvel), nullptr};
        if (::posix_spawn(&pid_, kQuorvel, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = fds[0];
    }
    ~Started()
    {
        Kill();
        if (err_ >= 0)
            ::close(err_);
    }
    Started(const Started &) = delete;
    Started &operator=(const Started &) = delete;

    pid_t Pid() const { return pid_; }
    void Kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    // Its standard error once it holds text, or once timeoutMs have passed.
    QByteArray ErrorOutputHolding(const QByteArray &text, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!errors_.contains(text) && timer.elapsed() < timeoutMs) {
            pollfd p{err_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(err_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            errors_.append(buffer, n);
        }
        return errors_;
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    QByteArray errors_;
};

// The process that holds the lock on folder, as the system lists its locks; 0 for none.
pid_t LockHolder(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return 0;
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5308417 0 EOF"
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[1] == "FLOCK" && f[5].endsWith(inode))
            return pid_t(f[4].toInt());
    }
    return 0;
}

pid_t AwaitLockHolder(const QString &folder, pid_t expected)
{
    QElapsedTimer timer;
    timer.start();
    pid_t holder = 0;
    while ((holder = LockHolder(folder)) != expected && timer.elapsed() < 30000)
        QThread::msleep(20);
    return holder;
}

// Every entry under folder, the folder too, with its size and change time.
QStringList Snapshot(const QString &folder)
{
    QStringList entries;
    const auto add = [&](const QString &path) {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        entries << QStringLiteral("%1 %2 %3.%4")
                       .arg(path)
                       .arg(qlonglong(st.st_size))
                       .arg(qlonglong(st.st_mtim.tv_sec))
                       .arg(st.st_mtim.tv_nsec);
    };
    add(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        add(it.next());
    entries.sort();
    return entries;
}

// A start in the current folder refused with text: the program says it on standard error
// (and waits in its box, which only a person closes here); the start-up in this process,
// the box answered, shows it and returns 1 without creating a form.
void ExpectStartRefused(const RecordingUserInterface &ui, const QString &text)
{
    {
        SCOPED_TRACE("the program started");
        Started started;
        ASSERT_GT(started.Pid(), 0);
        const QByteArray errors = started.ErrorOutputHolding(text.toLocal8Bit() + '\n', 30000);
        EXPECT_TRUE(errors.contains(text.toLocal8Bit() + '\n')) << errors.toStdString();
    }
    SCOPED_TRACE("the start-up in this process, the box answered");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(RunQuorvel(), 1);
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, text);
    EXPECT_EQ(ui.messages[0].caption, kApplicationTitle);
    EXPECT_EQ(ui.messages[0].buttons, qv::MessageButtons::Ok);
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
    EXPECT_EQ(MainFrm, nullptr) << "no form was created";
}

// The guard of the Quorvel whose process id is quorvel, once it runs; 0 when none has come
// within 10 s.
pid_t GuardOf(pid_t quorvel)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<pid_t> guards;
    while ((guards = ChildrenNamed(quorvel, "Quorvel-guard")).empty() && timer.elapsed() < 10000)
        QThread::msleep(20);
    return guards.empty() ? 0 : guards.front();
}

using OnePerWorkingFolder = ShellFixture;

TEST_F(OnePerWorkingFolder, ASecondStartSaysSoAndTouchesNothingAndAKilledHolderLeavesNoLock)
{
    const QString folder = QDir::currentPath();
    WriteFile("Tarsel_download.cfg", "127.0.0.1\r\nPRN124\r\n0\r\n");
    WriteFile("frmwrk.cnf", "2\r\n1\r\n2005\r\n3\r\n2\r\n2005\r\n4\r\n");
    ASSERT_TRUE(QDir().mkdir("img"));
    WriteFile("img/QV_LTC_PRN120_1.bmp", "a graph");
    auto holder = std::make_unique<Started>();
    ASSERT_GT(holder->Pid(), 0);
    ASSERT_EQ(AwaitLockHolder(folder, holder->Pid()), holder->Pid());
    // The program and its guard, which keeps the folder until what the program started has
    // ended, hold it; the box names both.
    const pid_t guard = GuardOf(holder->Pid());
    ASSERT_GT(guard, 0);
    const QString text = QStringLiteral("Quorvel is already running in the working folder %1. Only one "
                                        "Quorvel can run in a working folder at a time. The folder is held "
                                        "by processes %2 (Quorvel) and %3 (Quorvel-guard).")
                             .arg(folder)
                             .arg(holder->Pid())
                             .arg(guard);
    const QStringList before = Snapshot(folder);

    ExpectStartRefused(ui, text);
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(LockHolder(folder), holder->Pid());

    // Killed, the holder takes its lock with it: the next start holds the folder.
    holder->Kill();
    holder.reset();
    Started next;
    ASSERT_GT(next.Pid(), 0);
    EXPECT_EQ(AwaitLockHolder(folder, next.Pid()), next.Pid());
}

// A guard that was stopped (SIGSTOP) outlives its Quorvel and holds the folder: every start
// there is refused, and its box names the process that holds the folder, so that the user
// can tell what to end.
TEST_F(OnePerWorkingFolder, TheBoxNamesAStoppedGuardThatHoldsTheFolder)
{
    const QString folder = QDir::currentPath();
    auto holder = std::make_unique<Started>();
    ASSERT_GT(holder->Pid(), 0);
    ASSERT_EQ(AwaitLockHolder(folder, holder->Pid()), holder->Pid());
    const pid_t guard = GuardOf(holder->Pid());
    ASSERT_GT(guard, 0);
    // The guard is this test's to end: it never ends by itself while stopped.
    struct EndGuard {
        pid_t pid;
        ~EndGuard()
        {
            if (ProcessName(pid) == "Quorvel-guard")
                ::kill(pid, SIGKILL);
        }
    } endGuard{guard};
    ASSERT_EQ(::kill(guard, SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    while (ProcessState(guard) != 'T' && timer.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(ProcessState(guard), 'T');
    holder->Kill();
    holder.reset();

    const QString text = QStringLiteral("Quorvel is already running in the working folder %1. Only one "
                                        "Quorvel can run in a working folder at a time. The folder is held "
                                        "by process %2 (Quorvel-guard, stopped).")
                             .arg(folder)
                             .arg(guard);
    ExpectStartRefused(ui, text);
}

// A working folder whose path is not valid UTF-8 cannot be named to Qt: Quorvel says so in
// its box and on standard error and ends with status 1, before it has locked, read or
// written anything there.
TEST_F(OnePerWorkingFolder, AFolderWhosePathIsNotUtf8IsRefusedBeforeAnythingIsTouched)
{
    const QByteArray folder = QFile::encodeName(workDir.path()) + "/work\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // QTemporaryDir cannot name it to remove it.
    struct Remove {
        QByteArray folder;
        ~Remove() { ::rmdir(folder.constData()); }
    } remove{folder};
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QString text = "The path of the working folder " + workDir.path() +
                         "/work\\xFF is not valid UTF-8. Quorvel cannot work there: start it in a folder "
                         "whose path is valid UTF-8.";
    EXPECT_EQ(FolderNotUtf8Text(workDir.path() + "/work\\xFF"), text);
    ExpectStartRefused(ui, text);
    EXPECT_TRUE(qv::FolderEntryNames(folder).empty());
    QDir::setCurrent(workDir.path());
}

} // namespace
