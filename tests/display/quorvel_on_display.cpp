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
//   igp       the IONO run's IGP Selection window, and in it the first choice's "IGP Analysis
//             warning"
//   print     the viewer's Print dialog, and in it Printer Properties
//   manual    Help > User Manual (the box that says it could not be opened, when the desktop's
//             opener fails)
//   gone      a View item of the viewer whose graph is gone ("Cannot open file")
//   run <program> <argument>
//             a run of one child; "running" is printed as it starts and "ran <n>" when it has
//             ended, n the number of Status lines starting with "line ". Actions are taken
//             while it runs, as clicks are.
#include "platform/gui/Application.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "viewer/FormViewer.h"

#include "launchers/FormIGPSelect.h"
#include "platform/gui/Modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <functional>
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

// Once found() gives a window, does act on it: from the message loop of a modal window that
// comes meanwhile.
void WhenShown(const std::function<QWidget *()> &found, const std::function<void(QWidget *)> &act)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, found, act] {
        QWidget *window = found();
        if (!window || !window->isVisible())
            return;
        poll->deleteLater();
        act(window);
    });
    poll->start(20);
}

void Act(const QByteArray &line, QSocketNotifier &input)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray &action = words.first();
    if (action == "about") {
        MainFrm->MnuAbout->trigger();
    } else if (action == "option") {
        MainFrm->BtnXPL->click();
    } else if (action == "invalid") {
        MainFrm->Period->SetChecked(true);
        MainFrm->HH0->SetText(QStringLiteral("24"));
        MainFrm->BtnMonitor->click();
    } else if (action == "igp") {
        WhenShown([] { return FrmIGPSelect; },
                  [](QWidget *) { QTimer::singleShot(0, [] { FrmIGPSelect->RadioButton1->click(); }); });
        // The installation's list of points; none is needed here.
        QFile list(QStringLiteral("igplist.txt"));
        if (!list.exists())
            list.open(QIODevice::WriteOnly);
        list.close();
        MainFrm->PRNComboBox->SetItemIndex(0);
        MainFrm->BtnIGPs->click();
    } else if (action == "print") {
        WhenShown([] { return qobject_cast<QPrintDialog *>(qv::ModalWindow()); },
                  [](QWidget *dialog) {
                      if (auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties")))
                          QTimer::singleShot(0, properties, &QPushButton::click);
                  });
        FrmViewer->Print1->Click();
    } else if (action == "manual") {
        MainFrm->UserManual1Click(nullptr);
    } else if (action == "gone") {
        QFile::remove(QStringLiteral("img/QV_MONITOR_PRN120.bmp"));
        FrmViewer->PrnItem(120, 3)->SetVisible(true);
        FrmViewer->PrnItem(120, 3)->Click();
    } else if (action == "run" && words.size() == 3) {
        std::printf("running\n");
        std::fflush(stdout);
        input.setEnabled(true);
        MainFrm->RunChild(QString::fromLocal8Bit(words[1]), {QString::fromLocal8Bit(words[2])});
        const QStringList lines = MainFrm->Status->Lines().Strings().filter(QRegularExpression(QStringLiteral("^line ")));
        std::printf("ran %d\n", int(lines.size()));
        std::fflush(stdout);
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
        // An action may serve events for as long as its window shows: no second one meanwhile,
        // but during a run.
        input.setEnabled(false);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray action = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (MainFrm && !action.isEmpty())
                Act(action, input);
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
