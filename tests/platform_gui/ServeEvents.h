#pragma once
// Serving the message loop in a test, as a window does while it waits for something.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Serves the message loop until done or a fault has taken too long; returns done().
inline bool ServeUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}
