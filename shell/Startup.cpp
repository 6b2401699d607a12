#include "shell/Startup.h"

#include "launchers/FormFCDFAnalysis.h"
#include "launchers/FormIONOAnalysis.h"
#include "launchers/FormSIAnalysis.h"
#include "launchers/FormTCORAnalysis.h"
#include "launchers/FormTIMEOUTAnalysis.h"
#include "launchers/FormTROPOAnalysis.h"
#include "launchers/FormVARSAnalysis.h"
#include "launchers/FormXPLAnalysis.h"
#include "launchers/FormXPLMAPAnalysis.h"
#include "launchers/IGPAnalysiswarn.h"
#include "launchers/Warn.h"
#include "platform/core/FileNames.h"
#include "platform/core/FolderLock.h"
#include "platform/core/Process.h"
#include "platform/gui/UserInterface.h"
#include "shell/AboutBox.h"
#include "shell/QVMainForm.h"
#include "shell/ThreadConsole.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const char *const kApplicationTitle = "Quorvel - SBAS message analysis";

void CreateForms(qv::Application &application)
{
    application.CreateForm(MainFrm);
    application.CreateForm(FrmViewer);
    application.CreateForm(AboutBox);
    application.CreateForm(PleaseWait);
    application.CreateForm(AddCopyright);
    application.CreateForm(Imagecopy);
    application.CreateForm(FrmXPLAnalysis);
    application.CreateForm(Warning);
    application.CreateForm(FrmTROPOAnalysis);
    application.CreateForm(FrmIONOAnalysis);
    application.CreateForm(FrmVARSAnalysis);
    application.CreateForm(FrmTCORAnalysis);
    application.CreateForm(FrmTIMEOUTAnalysis);
    application.CreateForm(FrmFCDFAnalysis);
    application.CreateForm(FrmSIAnalysis);
    application.CreateForm(IGPAnalysiswarning);
    application.CreateForm(FrmXPLMAPAnalysis);
}

QString AlreadyRunningText(const QString &folder, const std::vector<qv::FolderLock::Holder> &holders)
{
    QString text = QStringLiteral("Quorvel is already running in the working folder %1. "
                                  "Only one Quorvel can run in a working folder at a time.")
                       .arg(folder);
    if (holders.empty())
        return text;
    // What to look for in the process list: a Quorvel, or a guard that still holds the folder
    // because it has been stopped.
    QStringList named;
    for (const qv::FolderLock::Holder &holder : holders) {
        QString about = holder.name;
        if (holder.stopped)
            about += about.isEmpty() ? QStringLiteral("stopped") : QStringLiteral(", stopped");
        named << (about.isEmpty() ? QString::number(holder.pid)
                                  : QStringLiteral("%1 (%2)").arg(holder.pid).arg(about));
    }
    const QString last = named.takeLast();
    text += named.isEmpty()
                ? QStringLiteral(" The folder is held by process %1.").arg(last)
                : QStringLiteral(" The folder is held by processes %1 and %2.").arg(named.join(", "), last);
    return text;
}

QString FolderNotUtf8Text(const QString &folder)
{
    return QStringLiteral("The path of the working folder %1 is not valid UTF-8. "
                          "Quorvel cannot work there: start it in a folder whose path is valid UTF-8.")
        .arg(folder);
}

namespace {

// Longer than a guard takes to end the processes it watches.
constexpr int kGuardEndMs = qv::ChildGuard::kGraceMs + 1500;

// Says text in its box and on standard error, for the terminal it was started from, where
// the box may not be looked for.
void TellAtStart(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    qv::UI().MessageBox(text, qv::ApplicationTitle(), qv::MessageButtons::Ok);
}

// Qt names the current folder by a text: a path that is not valid UTF-8 comes back as
// another path, where neither the lock, nor the files, nor the programs of the folder are
// found. Such a folder is refused before anything in it is read or written.
bool WorkingFolderNamedByText()
{
    QByteArray path(4096, '\0');
    while (!::getcwd(path.data(), size_t(path.size()))) {
        if (errno != ERANGE)
            return true; // a folder with no path at all is left to the steps that use it
        path.resize(path.size() * 2);
    }
    path.truncate(qsizetype(std::strlen(path.constData())));
    if (qv::IsValidUtf8(path))
        return true;
    TellAtStart(FolderNotUtf8Text(qv::ReadableFileName(path)));
    return false;
}

// Two Quorvels in one working folder would share its settings, download lists and graphs,
// each reading what the other wrote: the later start says so, and ends before it has read
// or written anything there. A folder that cannot be locked at all is worked in as ever.
bool ClaimWorkingFolder(qv::FolderLock &lock)
{
    const QString folder = QDir::currentPath();
    // A Quorvel that has just ended holds the folder a moment longer, while its guard ends
    // what its children left running: a start in that moment waits for it.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lock.Take(folder) != qv::FolderLock::Result::HeldElsewhere)
            return true;
        if (waited.elapsed() > kGuardEndMs)
            break;
        QThread::msleep(50);
    }
    TellAtStart(AlreadyRunningText(folder, qv::FolderLock::Holders(folder)));
    return false;
}

} // namespace

int RunQuorvel()
{
    try {
        // Held until the forms have gone, and so their last writes are done.
        qv::FolderLock workingFolder;
        qv::Application application;
        application.SetTitle(QString::fromUtf8(kApplicationTitle));
        if (!WorkingFolderNamedByText() || !ClaimWorkingFolder(workingFolder))
            return 1;
        // From here on no child outlives the program, however it ends.
        const QString guard = qv::ChildGuard::ProgramBesideThisOne();
        if (!qv::ChildGuard::Start(guard, workingFolder.Descriptor()))
            std::fprintf(stderr, "%s could not be started: the programs Quorvel runs may outlive it.\n",
                         qv::ReadableFileName(QFile::encodeName(guard)).toLocal8Bit().constData());
        qv::ChildGuard::OnReplaced([](const qv::ChildGuard::Replacement &replacement) {
            if (MainFrm)
                MainFrm->SayBetweenChildOutputs(GuardReplacedLine(replacement));
        });
        CreateForms(application);
        application.Run();
    } catch (...) {
        qv::ShowCurrentException();
    }
    return 0;
}
