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
#include "shell/AboutBox.h"
#include "shell/QVMainForm.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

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

int RunQuorvel()
{
    try {
        qv::Application application;
        application.SetTitle(QString::fromUtf8(kApplicationTitle));
        CreateForms(application);
        application.Run();
    } catch (...) {
        qv::ShowCurrentException();
    }
    return 0;
}
