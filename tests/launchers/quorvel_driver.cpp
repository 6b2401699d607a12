// Quorvel as the program starts it (working-folder lock, forms, message loop), with one user
// action: once the message loop runs it starts the Satellite Monitoring Status run, prints
// the Status memo to standard output when the run has ended, and closes the main window.
// Given "--close-when FILE", it closes the main window only once FILE exists, so that
// Quorvel stays open, idle, after its run.
#include "platform/gui/Application.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"

#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool waits = argc == 3 && std::strcmp(argv[1], "--close-when") == 0;
    const QString closeWhen = waits ? QString::fromLocal8Bit(argv[2]) : QString();
    qv::GuardedApplication qtApplication(argc, argv);
    QTimer::singleShot(0, [closeWhen] {
        // None when the start was refused.
        if (!MainFrm)
            return;
        MainFrm->BtnMonitor->click();
        std::printf("%s\n", MainFrm->Status->Lines().Strings().join(u'\n').toUtf8().constData());
        std::fflush(stdout);
        if (closeWhen.isEmpty()) {
            MainFrm->close();
            return;
        }
        auto *poll = new QTimer(MainFrm);
        QObject::connect(poll, &QTimer::timeout, [poll, closeWhen] {
            if (!QFile::exists(closeWhen))
                return;
            poll->stop();
            MainFrm->close();
        });
        poll->start(20);
    });
    return RunQuorvel();
}
