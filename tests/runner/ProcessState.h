#pragma once
// What /proc says of a child process a test started.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/types.h>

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
