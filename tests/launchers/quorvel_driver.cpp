// Quorvel as the program starts it (working-folder lock, forms, message loop), with one user
// action: once the message loop runs it starts the Satellite Monitoring Status run, prints
// the Status memo to standard output when the run has ended, and closes the main window.
#include "platform/gui/Application.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::GuardedApplication qtApplication(argc, argv);
    QTimer::singleShot(0, [] {
        // None when the start was refused.
        if (!MainFrm)
            return;
        MainFrm->BtnMonitor->click();
        std::printf("%s\n", MainFrm->Status->Lines().Strings().join(u'\n').toUtf8().constData());
        std::fflush(stdout);
        MainFrm->close();
    });
    return RunQuorvel();
}
