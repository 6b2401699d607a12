#include "platform/core/FileWrite.h"

#include "platform/core/FileNames.h"

#include <QByteArrayView>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr int kTemporaryLetters = 6; // as mkstemp fills them

[[noreturn]] void Fail(const QString &shown, int error)
{
    throw FileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                             .arg(shown, QString::fromLocal8Bit(std::strerror(error)))
                             .toStdString());
}

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash + 1);
}

// The file a chain of links at path leads to, whether it exists or not; path itself when
// no link stands there.
QByteArray LinkTarget(const QByteArray &path, const QString &shown)
{
    QByteArray at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            Fail(shown, errno);
        target.truncate(length);
        at = target.startsWith('/') ? target : FolderOf(at) + target;
    }
    Fail(shown, ELOOP);
}

// The permissions the new file gets: those of the regular file it replaces, or the usual
// ones (never those of a link's target that it does not write).
mode_t NewFileMode(const QByteArray &target)
{
    struct stat st;
    if (::lstat(target.constData(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The bytes of part to fd: 0, or the system's reason why not all of them could be written.
int WriteAll(int fd, QByteArrayView part)
{
    const char *next = part.data();
    qsizetype left = part.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        next += written;
        left -= written;
    }
    return 0;
}

// Every byte is checked on its way to the disk: a short write (a full disk, a file size
// limit) is a failure, never a shorter file. So is an exception of nextPart, which passes on.
void WriteWhole(const QByteArray &path, const QString &shown, const std::function<QByteArrayView()> &nextPart,
                AtLink atLink)
{
    const QByteArray target = atLink == AtLink::Follow ? LinkTarget(path, shown) : path;
    struct stat st;
    if (::lstat(target.constData(), &st) == 0 && !S_ISLNK(st.st_mode) &&
        (!S_ISREG(st.st_mode) || ::access(target.constData(), W_OK) != 0))
        Fail(shown, EACCES);
    const QByteArray folder = FolderOf(target);
    QByteArray temporary =
        folder + '.' + target.mid(folder.size()) + '.' + QByteArray(kTemporaryLetters, 'X');
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        Fail(shown, errno);
    int error = 0;
    try {
        while (!error) {
            const QByteArrayView part = nextPart();
            if (part.isEmpty())
                break;
            error = WriteAll(fd, part);
        }
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    if (!error && ::fchmod(fd, NewFileMode(target)) != 0)
        error = errno;
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    // rename puts the file in place of the entry at the name, a link included.
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        Fail(shown, error);
    }
}

// The whole of data as the one part of a file.
std::function<QByteArrayView()> OnePart(const QByteArray &data)
{
    return [&data, given = false]() mutable {
        if (given)
            return QByteArrayView();
        given = true;
        return QByteArrayView(data);
    };
}

} // namespace

void WriteFileAtomic(const QString &path, const QByteArray &data, AtLink atLink)
{
    WriteWhole(QFile::encodeName(path), path, OnePart(data), atLink);
}

void WriteFileAtomicInParts(const QString &path, const std::function<QByteArrayView()> &nextPart, AtLink atLink)
{
    WriteWhole(QFile::encodeName(path), path, nextPart, atLink);
}

void WriteFileAtomicRaw(const QByteArray &path, const QByteArray &data, AtLink atLink)
{
    WriteWhole(path, ReadableFileName(path), OnePart(data), atLink);
}

QString WriteTemporaryPattern(const QString &namePattern)
{
    return u'.' + namePattern + u'.' + QString(kTemporaryLetters, u'?');
}

bool IsWriteTemporaryOf(const QByteArray &entry, const QByteArray &name)
{
    // mkstemp fills the six places with ASCII letters and digits only.
    const auto isTemporaryLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    return entry.size() == name.size() + 2 + kTemporaryLetters && entry.startsWith('.') &&
           entry.mid(1, name.size()) == name && entry[name.size() + 1] == '.' &&
           std::all_of(entry.end() - kTemporaryLetters, entry.end(), isTemporaryLetter);
}

} // namespace qv
