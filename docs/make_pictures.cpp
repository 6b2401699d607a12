// qv_make_doc_pictures: draws the pictures of the Help documents with the program itself.
// In a scratch working folder it writes a few fixed hours of the sample broadcast, starts
// the four analyses whose modules come with Quorvel from the main window, as a user would,
// and saves the main window, the viewer and one graph of each module as PNG files.
// The hours are fixed, so the pictures do not depend on the day of the build.
//
// usage: qv_make_doc_pictures <folder of the built programs> <folder for the pictures>
#include "docs/BuildTool.h"
#include "platform/gui/Application.h"
#include "platform/gui/UserInterface.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

// The period of every run: PRN120, day 100 of 2024, 05:00 to 06:59 UTC.
const char *const kYear = "2024";
const char *const kDay = "100";
const char *const kFirstHour = "05";
const char *const kLastHour = "06";
const char *const kHours = "2";

[[noreturn]] void Fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

// Nobody sits at the screen of a build: whatever would wait for a person ends the drawing.
class NoPerson : public qv::UserInterface {
public:
    int MessageBox(const QString &text, const QString &, qv::MessageButtons) override { Fail(text); }
    void ShowError(const QString &message) override { Fail(message); }
    int ShowModal(qv::Form &) override { Fail(QStringLiteral("a dialog would wait for a person")); }
    void ShellOpen(const QString &) override {}
};

void Run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()));
}

void Save(const QImage &image, const QString &path)
{
    if (image.isNull() || !image.save(path, "PNG"))
        Fail(QStringLiteral("cannot write ") + path);
}

// The first of the graphs of img that matches the wildcard, in name order. When there is
// none, the Status box of the run tells why.
QString FirstGraph(const QString &pattern)
{
    const QStringList names = QDir(QStringLiteral("img")).entryList({pattern}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        Fail(QStringLiteral("no graph ") + pattern + QStringLiteral(" was drawn; the Status box says:\n") +
             MainFrm->Status->Lines().Strings().join(u'\n'));
    return QStringLiteral("img/") + names.first();
}

void SavePictures(const QString &programs, const QString &out)
{
    for (const char *program : {"Tarsel_download", "QV_UDRE", "QV_MONITOR", "QV_LTC", "QV_MT_Refresh"})
        if (!QFile::link(programs + u'/' + QLatin1String(program), QLatin1String(program)))
            Fail(QStringLiteral("cannot link ") + QLatin1String(program));
    if (!QDir().mkdir(QStringLiteral("img")) ||
        !QFile::link(programs + QStringLiteral("/img/Pixmorph"), QStringLiteral("img/Pixmorph")))
        Fail(QStringLiteral("cannot lay out img"));
    Run(programs + QStringLiteral("/QV_broadcast"),
        {"--prn", "120", "--from", kYear, kDay, kFirstHour, "--hours", kHours});

    // The period as a user's earlier session left it: restored when the window shows.
    {
        QFile settings(QStringLiteral("frmwrk.cnf"));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write(QStringLiteral("3\r\n%1\r\n%2\r\n%3\r\n%1\r\n%2\r\n%4\r\n")
                               .arg(kDay, kYear, kFirstHour, kLastHour)
                               .toLatin1()) < 0)
            Fail(QStringLiteral("cannot write frmwrk.cnf"));
    }
    qv::Application application;
    CreateForms(application);
    TMainFrm &main = *MainFrm;
    main.PRNComboBox->SetItemIndex(0); // PRN120
    main.show();

    main.RunAnalysis(QStringLiteral("BtnMTRefreshClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_MT_Refresh_FC.bmp"))), out + QStringLiteral("/graph-refresh.png"));
    main.RunAnalysis(QStringLiteral("BtnMonitorClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_MONITOR_ALLPRN.bmp"))), out + QStringLiteral("/graph-monitor.png"));
    main.RunAnalysis(QStringLiteral("BtnLTCClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_LTC_PRN*_1.bmp"))), out + QStringLiteral("/graph-ltc.png"));
    main.RunAnalysis(QStringLiteral("BtnUDREClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_UDRE_PRN*_1.bmp"))), out + QStringLiteral("/graph-udre.png"));

    // The viewer as a user would read the graph: fitted to its window.
    FrmViewer->FittoWindowUDRE->Click();
    QApplication::processEvents();
    Save(FrmViewer->grab().toImage(), out + QStringLiteral("/viewer.png"));
    Save(main.grab().toImage(), out + QStringLiteral("/main-window.png"));
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartBuildTool(argc, 2, "qv_make_doc_pictures <folder of the built programs> <folder for the pictures>"))
        return 2;
    qv::GuardedApplication qtApplication(argc, argv);
    const QString programs = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    NoPerson noPerson;
    qv::ScopedUserInterface scope(noPerson);
    QTemporaryDir scratch;
    try {
        if (!scratch.isValid() || !QDir().mkpath(out) || !QDir::setCurrent(scratch.path()))
            Fail(QStringLiteral("cannot make a scratch working folder"));
        SavePictures(programs, out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qv_make_doc_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
