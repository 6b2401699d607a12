#include "platform/core/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

[[noreturn]] void Fail(const QString &path, int error)
{
    throw FileWriteError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(error)))
            .toStdString());
}

// The permissions the new file gets: those of the file it replaces, or the usual ones.
mode_t NewFileMode(const QByteArray &target)
{
    struct stat st;
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// Every byte is checked on its way to the disk: a short write (a full disk, a file size
// limit) is a failure, never a shorter file.
void WriteFileAtomic(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    const QString targetPath = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo target(targetPath);
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        Fail(path, EACCES);
    const QByteArray targetName = QFile::encodeName(targetPath);
    QByteArray temporary = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                             QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail(path, errno);
    int error = 0;
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0 && !error) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            error = written < 0 ? errno : ENOSPC;
        else {
            next += written;
            left -= written;
        }
    }
    if (!error && ::fchmod(fd, NewFileMode(targetName)) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), targetName.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        Fail(path, error);
    }
}

} // namespace qv
