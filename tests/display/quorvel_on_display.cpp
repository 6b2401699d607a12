// Quorvel as the program starts it (working-folder lock, forms, message loop) on the display
// of its environment, for the tests that drive it from outside as a user would. Once the
// message loop runs, the viewer shows a graph of the working folder (as after a run, with its
// File and View menus), and the X window ids of the main window and the viewer are printed:
//   main <id>
//   viewer <id>
// Each line then read from standard input starts one user action:
//   about     Help > About
//   option    the XPL run (its option dialog comes up)
//   invalid   the Satellite Monitoring run over a period with the hour 24 ("Invalid parameters")
#include "platform/gui/Application.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QImage>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void ShowAGraph()
{
    QDir().mkpath(QStringLiteral("img"));
    QImage graph(875, 647, QImage::Format_RGB32);
    graph.fill(Qt::white);
    graph.save(QStringLiteral("img/QV_MONITOR_PRN120.bmp"), "BMP");
    FrmViewer->File1->SetVisible(true);
    FrmViewer->ShowGraph(QStringLiteral("QV_MONITOR_PRN120.bmp"),
                         QStringLiteral("Satellite Monitoring Status"));
    FrmViewer->Show();
}

void Act(const QByteArray &action)
{
    if (action == "about") {
        MainFrm->MnuAbout->trigger();
    } else if (action == "option") {
        MainFrm->BtnXPL->click();
    } else if (action == "invalid") {
        MainFrm->Period->SetChecked(true);
        MainFrm->HH0->SetText(QStringLiteral("24"));
        MainFrm->BtnMonitor->click();
    } else {
        std::fprintf(stderr, "unknown action %s\n", action.constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qv::GuardedApplication qtApplication(argc, argv);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, n);
        // An action may serve events for as long as its window shows: no second one meanwhile.
        input.setEnabled(false);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray action = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (MainFrm && !action.isEmpty())
                Act(action);
        }
        input.setEnabled(true);
    });
    QTimer::singleShot(0, [&] {
        // None when the start was refused.
        if (!MainFrm)
            return;
        ShowAGraph();
        MainFrm->Show();
        std::printf("main %llu\nviewer %llu\n", static_cast<unsigned long long>(MainFrm->winId()),
                    static_cast<unsigned long long>(FrmViewer->winId()));
        std::fflush(stdout);
        input.setEnabled(true);
    });
    return RunQuorvel();
}
