#pragma once
// What /proc says of the processes a test started, and of those they started.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The state letter of a process in /proc ('Z' for one that has ended but is not reaped),
// or 0 when there is no such process any more.
inline char ProcessState(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || end + 2 >= text.size() ? 0 : text[end + 2];
}

// The process id a test program wrote into file ("echo $$ > file"); 0 when there is none.
inline pid_t PidIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
}

// The process group of pid, 0 when there is no such process.
inline pid_t ProcessGroup(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // "pid (name) state parent group ...": the name may hold any character, ')' too.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
    return fields.size() > 2 ? pid_t(fields[2].toInt()) : 0;
}

// The name of pid as the system gives it (its first 15 bytes), empty when there is no such
// process.
inline QByteArray ProcessName(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// The children of parent named name, those that have ended but are not reaped yet too.
inline std::vector<pid_t> ChildrenNamed(pid_t parent, const QByteArray &name)
{
    std::vector<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 1).simplified().split(' ');
        if (fields.size() > 1 && pid_t(fields[1].toInt()) == parent && ProcessName(pid) == name)
            children.push_back(pid);
    }
    return children;
}

// Whether pid holds a lock on the file or folder at path through one of its descriptors.
inline bool HoldsLockOn(pid_t pid, const QString &path)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &st) != 0 || st.st_dev != target.st_dev ||
            st.st_ino != target.st_ino)
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (info.open(QIODevice::ReadOnly) && info.readAll().contains("\nlock:"))
            return true;
    }
    return false;
}
