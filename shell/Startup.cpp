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
#include "platform/core/FolderLock.h"
#include "platform/gui/UserInterface.h"
#include "shell/AboutBox.h"
#include "shell/QVMainForm.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <cstdio>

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

QString AlreadyRunningText(const QString &folder)
{
    return QStringLiteral("Quorvel is already running in the working folder %1. "
                          "Only one Quorvel can run in a working folder at a time.")
        .arg(folder);
}

namespace {

// Two Quorvels in one working folder would share its settings, download lists and graphs,
// each reading what the other wrote: the later start says so, and ends before it has read
// or written anything there. A folder that cannot be locked at all is worked in as ever.
bool ClaimWorkingFolder(qv::FolderLock &lock)
{
    const QString folder = QDir::currentPath();
    if (lock.Take(folder) != qv::FolderLock::Result::HeldElsewhere)
        return true;
    const QString text = AlreadyRunningText(folder);
    // Also for the terminal it was started from, where the box may not be looked for.
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    qv::UI().MessageBox(text, qv::ApplicationTitle(), qv::MessageButtons::Ok);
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
        if (!ClaimWorkingFolder(workingFolder))
            return 1;
        CreateForms(application);
        application.Run();
    } catch (...) {
        qv::ShowCurrentException();
    }
    return 0;
}
