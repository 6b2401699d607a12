// The ionospheric grid point (IGP) run. The IGP selection dialog chooses the analyses of
// the IGP module and, for the GIVE values, the IGPs; after the module, the images it left
// in img are found, stamped and listed for the viewer's IGP menu and sliders.
#include "launchers/AnalysisRun.h"
#include "launchers/FormIGPSelect.h"
#include "shell/QVMainForm.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QSet>

namespace qv::runs {

namespace {

const QString kMovie = QStringLiteral("IGP_map_movie.avi");
const QString kIono3D = QStringLiteral("QV_MT_IGP_IONO3D.bmp");
const QString kSigmaPrefix = QStringLiteral("QV_MT_1-sigma_IGP ");
const QString kSigmaTimePrefix = QStringLiteral("QV_MT_1-sigma_IGP_TIME ");

QString FrameName(int n) { return QStringLiteral("QV_MT_IGP_%1.bmp").arg(n); }

TFrmIGPSelect &Dialog(const RunContext &c) { return static_cast<TFrmIGPSelect &>(*c.dialog); }

// The files of img, listed once: each grid scan looks up 65,341 names.
QSet<QString> ImageFiles()
{
    const QStringList names = QDir(ImagePath(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return QSet<QString>(names.begin(), names.end());
}

// The 1-sigma images "<prefix><lon> <lat>.bmp" present, over the whole IGP grid in whole
// degrees: longitude -180 to 180 outside, latitude -90 to 90 inside, both ascending.
QStringList ScanGrid(const QSet<QString> &files, const QString &prefix)
{
    QStringList found;
    for (int lon = -180; lon <= 180; ++lon)
        for (int lat = -90; lat <= 90; ++lat) {
            QString name = prefix + QString::number(lon) + u' ' + QString::number(lat) + QStringLiteral(".bmp");
            if (files.contains(name))
                found << std::move(name);
        }
    return found;
}

// Stores the names in slots 1 up of the list, as many as it holds (slot 0 stays unused),
// stamping each; names beyond the list are left out.
template <size_t N> int StoreAndStamp(RunServices &s, const QStringList &names, std::array<QString, N> &list)
{
    int count = 0;
    for (const QString &name : names) {
        if (count + 1 >= int(N))
            break;
        list[++count] = name;
        s.StampNotice(name);
    }
    return count;
}

// With the GEO PRN 122 the 3-D map cannot be chosen: a notice, and its box disabled.
void PrepareDialog(RunContext &c)
{
    if (MainFrm->PRNComboBox->Text() != QLatin1String("PRN122"))
        return;
    const QString stars(56, u'*');
    for (const QString &line : {QString(), stars, QStringLiteral("IONO 3D option cannot be selected with this PRN"),
                                stars, QString()})
        c.services.AddStatus(line);
    Dialog(c).RadioButton3->setEnabled(false);
}

// The viewer's IGP menu from the images found: map frames, 1-sigma images, movie, 3-D map.
void SetUpViewer(RunContext &c)
{
    RunServices &s = c.services;
    TFrmViewer &v = *FrmViewer;
    s.ShowViewMenu(c.row.viewMenu, c.row.graphBox);
    v.ToolBar1->setVisible(true);
    const QSet<QString> files = ImageFiles();

    // The frames count from 1 up to the first one missing.
    int frames = 0;
    while (files.contains(FrameName(frames + 1)))
        s.StampNotice(FrameName(++frames));
    MainFrm->IGPFrameCount = frames;

    // Both 1-sigma items follow the distribution images.
    const QStringList sigma = ScanGrid(files, kSigmaPrefix);
    v.N1SigmaDistributionforIGP1->SetEnabled(!sigma.isEmpty());
    v.N1SigmavsTimeforIGP1->SetEnabled(!sigma.isEmpty());
    v.LaunchIGPMonitoringVideo1->SetEnabled(files.contains(kMovie));
    const bool iono3D = files.contains(kIono3D);
    if (iono3D)
        s.StampNotice(kIono3D);
    v.IONO3DMap1->SetEnabled(iono3D);

    MainFrm->SigmaCount = StoreAndStamp(s, sigma, MainFrm->SigmaFiles);
    MainFrm->SigmaTimeCount = StoreAndStamp(s, ScanGrid(files, kSigmaTimePrefix), MainFrm->SigmaTimeFiles);
}

// The view the run opens on: the map frames when they were asked for, else the GIVE values
// when any IGP was found, else the 3-D map when asked for, else none; and the note when
// GIVE values were asked for and none of the IGPs was found.
void ShowResults(RunContext &c)
{
    RunServices &s = c.services;
    const TFrmIGPSelect &d = Dialog(c);
    const bool map = d.RadioButton1->isChecked(), give = d.RadioButton2->isChecked(), iono = d.RadioButton3->isChecked();
    const int sigmaCount = MainFrm->SigmaCount;
    TFrmViewer &v = *FrmViewer;
    if (map) {
        v.MapofIGPs1->SetEnabled(true);
        v.MapofIGPs1->SetChecked(true);
        v.N1SigmaDistributionforIGP1->SetChecked(false);
        v.N1SigmavsTimeforIGP1->SetChecked(false);
        v.ShowIgpSlider(v.TrackBar1, MainFrm->IGPFrameCount);
        s.ShowFirstGraph(FrameName(1), QStringLiteral("IGP Monitoring Status"));
    } else if (give && sigmaCount > 0) {
        v.N1SigmaDistributionforIGP1->SetEnabled(true);
        v.N1SigmaDistributionforIGP1->SetChecked(true);
        v.MapofIGPs1->SetEnabled(false);
        v.MapofIGPs1->SetChecked(false);
        v.N1SigmavsTimeforIGP1->SetChecked(false);
        v.ShowIgpSlider(v.TrackBar2, sigmaCount);
        s.ShowFirstGraph(MainFrm->SigmaFiles[1], QStringLiteral("1-Sigma GIVE Distribution for IGPs"));
    } else if (iono) {
        v.IONO3DMap1->SetEnabled(true);
        v.IONO3DMap1->SetChecked(true);
        for (TrackBar *bar : {v.TrackBar1, v.TrackBar2, v.TrackBar3})
            bar->setVisible(false);
        s.ShowFirstGraph(kIono3D, QStringLiteral("IONO 3D Map"));
    } else {
        // No view opens: the module drew nothing that was asked for.
        s.ReportNoResults();
    }
    if (give && sigmaCount == 0) {
        const QString stars(72, u'*');
        for (const QString &line :
             {QString(), stars, QStringLiteral("Either No Ionospheric Grid Points were Selected"),
              QStringLiteral("Or None of the selected Ionospheric Grid Points were Monitored"), stars})
            s.AddStatus(line);
    }
}

} // namespace

std::vector<RunRow> IgpRunRows()
{
    RunRow igp;
    igp.handler = QStringLiteral("BtnIGPsClick");
    igp.button = QStringLiteral("BtnIGPs");
    igp.menuItem = QStringLiteral("IONOAnalysis1");
    igp.dialog = DialogIn(FrmIGPSelect);
    igp.dialog->prepare = PrepareDialog;
    igp.dialog->deleteAtEnd = true;
    igp.deletePatterns = {QStringLiteral("QV_MT_GIVE_IGP*.bmp"), QStringLiteral("QV_MT_GIVEI_IGP*.bmp"),
                          QStringLiteral("QV_MT_IGP*.bmp"), QStringLiteral("QV_MT_1-sigma_IGP*.bmp"),
                          QStringLiteral("*.avi")};
    igp.guardedDelete = true;
    // The lists of the previous run stay until this one has passed its dialog.
    igp.afterDelete = [](RunContext &) {
        MainFrm->SigmaCount = 0;
        MainFrm->SigmaTimeCount = 0;
    };
    igp.processingLine = QStringLiteral("Processing the Messages.... Please Wait.");
    igp.program = QStringLiteral("QV_MT_IGP");
    igp.moduleArguments = [](RunContext &c) { return Dialog(c).ModuleWords(); };
    igp.viewMenu = QStringLiteral("MnuViews_IGP");
    igp.graphBox = {1024, 768};
    igp.setUpViewer = SetUpViewer;
    igp.showResults = ShowResults;
    return {igp};
}

} // namespace qv::runs

void TMainFrm::BtnIGPsClick(QObject *) { RunAnalysis(QStringLiteral("BtnIGPsClick")); }
