#pragma once
// Waiting on what another process does: true once condition holds, looked at every 10 ms;
// false when ms have passed without it.
#include <QElapsedTimer>
#include <QThread>

template <typename Condition> bool Within(int ms, Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}
