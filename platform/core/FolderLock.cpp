#include "platform/core/FolderLock.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

FolderLock::~FolderLock() { Release(); }

FolderLock::Result FolderLock::Take(const QString &folder)
{
    Release();
    // A lock of the open folder, not a record of the process: it cannot outlive its holder.
    // Close-on-exec, so that a child, or what a child leaves running, holds it only when
    // given it on purpose.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Result::Unavailable;
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Taken;
}

void FolderLock::Release()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

namespace {

QByteArray ProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether process pid has the folder open with a lock on that open folder. The system lists
// a descriptor's locks beside it, those held through that very open folder only; the
// process that took a lock may have gone, and its id passed to another, while a process it
// forked keeps the lock.
bool HoldsThroughDescriptor(const QString &pid, const struct stat &folder)
{
    const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd/");
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &fd : QDir(fds).entryList(all)) {
        struct stat st {};
        if (::stat(QFile::encodeName(fds + fd).constData(), &st) != 0 || st.st_dev != folder.st_dev ||
            st.st_ino != folder.st_ino)
            continue;
        if (ProcFile(QStringLiteral("/proc/") + pid + QStringLiteral("/fdinfo/") + fd).contains("\nlock:"))
            return true;
    }
    return false;
}

} // namespace

std::vector<FolderLock::Holder> FolderLock::Holders(const QString &folder)
{
    std::vector<Holder> holders;
    struct stat target {};
    if (::stat(QFile::encodeName(folder).constData(), &target) != 0)
        return holders;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number || pid <= 0 || !HoldsThroughDescriptor(entry, target))
            continue;
        Holder holder;
        holder.pid = pid;
        holder.name = QString::fromLocal8Bit(ProcFile(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
        // "pid (name) state ...": the name may hold any character, ')' too.
        const QByteArray stat = ProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype end = stat.lastIndexOf(')');
        holder.stopped = end >= 0 && end + 2 < stat.size() && stat[end + 2] == 'T';
        holders.push_back(holder);
    }
    std::sort(holders.begin(), holders.end(), [](const Holder &a, const Holder &b) { return a.pid < b.pid; });
    return holders;
}

} // namespace qv
