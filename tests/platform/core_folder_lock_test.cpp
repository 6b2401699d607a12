// The lock on a folder: one holder at a time, however the folder is named, nothing written
// to take it, and never kept by a program started while it was held.
#include "platform/core/FolderLock.h"
#include "platform/core/Process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

using qv::FolderLock;
using Result = FolderLock::Result;

// The folder's entries and its own change time: what taking a lock must leave as it was.
QString State(const QString &folder)
{
    struct stat st {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return QDir(folder).entryList(all).join('|') +
           QStringLiteral(" @%1.%2").arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
}

TEST(FolderLock, OneHolderAtATimeHoweverTheFolderIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString work = dir.filePath("work");
    const QString other = dir.filePath("other");
    ASSERT_TRUE(QDir().mkpath(work + "/img"));
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::link(work, dir.filePath("link")));
    const QString before = State(work);

    FolderLock holder;
    ASSERT_EQ(holder.Take(work), Result::Taken);
    const struct {
        QString folder;
        Result result;
    } cases[] = {
        {work, Result::HeldElsewhere},
        {dir.filePath("link"), Result::HeldElsewhere},
        {work + "/img/..", Result::HeldElsewhere},
        {work + "/img", Result::Taken},
        {other, Result::Taken},
        {dir.filePath("missing"), Result::Unavailable},
    };
    for (const auto &c : cases) {
        FolderLock second;
        EXPECT_EQ(second.Take(c.folder), c.result) << c.folder.toStdString();
    }
    EXPECT_EQ(State(work), before) << "nothing is written to take the lock";

    // Released, with its object or by hand, it can be taken again.
    holder.Release();
    {
        FolderLock next;
        EXPECT_EQ(next.Take(work), Result::Taken);
    }
    FolderLock last;
    EXPECT_EQ(last.Take(work), Result::Taken);
}

TEST(FolderLock, AProgramStartedWhileItIsHeldDoesNotKeepIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qv::ChildProcess child;
    {
        FolderLock holder;
        ASSERT_EQ(holder.Take(dir.path()), Result::Taken);
        child.Start("/bin/sleep", {"30"});
    }
    // The child runs on and the holder has gone: the folder is free. The system closes the
    // child's copy of the descriptor as its exec completes, which may be a moment after the
    // start has returned here; a child that kept it would hold the lock for 30 s.
    FolderLock next;
    Result result = next.Take(dir.path());
    for (int i = 0; i < 100 && result == Result::HeldElsewhere; ++i) {
        ::poll(nullptr, 0, 20);
        result = next.Take(dir.path());
    }
    EXPECT_EQ(result, Result::Taken);
    child.Stop({});
}

// What the holders of a lock are: this process and a process it forked with the lock open,
// stopped, which keeps the lock once this process has let it go.
TEST(FolderLock, TheProcessesHoldingTheLockAreNamedAndAFreeFolderHasNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Holders = std::vector<std::tuple<pid_t, QString, bool>>;
    const auto holders = [&] {
        Holders found;
        for (const FolderLock::Holder &h : FolderLock::Holders(dir.path()))
            found.emplace_back(h.pid, h.name, h.stopped);
        return found;
    };
    QFile comm("/proc/self/comm");
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
    EXPECT_EQ(holders(), Holders{});

    FolderLock lock;
    ASSERT_EQ(lock.Take(dir.path()), Result::Taken);
    // Open once more, but not locked through that descriptor: it holds nothing.
    const int opened = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    EXPECT_EQ(holders(), (Holders{{::getpid(), name, false}}));
    ::close(opened);

    const pid_t forked = ::fork();
    if (forked == 0) {
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    ASSERT_GT(forked, 0);
    struct Reap {
        pid_t pid;
        ~Reap()
        {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } reap{forked};
    int status = 0;
    ASSERT_EQ(::waitpid(forked, &status, WUNTRACED), forked);
    ASSERT_TRUE(WIFSTOPPED(status));
    Holders both{{::getpid(), name, false}, {forked, name, true}};
    std::sort(both.begin(), both.end()); // lowest id first
    EXPECT_EQ(holders(), both);
    lock.Release();
    EXPECT_EQ(holders(), (Holders{{forked, name, true}}));
}

} // namespace
