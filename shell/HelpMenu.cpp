// The Help menu: the installation's documents, the maker's web pages, the message server's
// FTP folder and a mail to the maker, each handed to the desktop's "open" action, and the
// About box. Nothing here checks beforehand whether a target can be opened; when the
// desktop cannot open one, a box names it and what to install.
#include "shell/AboutBox.h"
#include "shell/DesktopOpen.h"
#include "shell/QVMainForm.h"
#include "shell/Settings.h"

#include <QDir>

namespace {

const QString kDefaultMakerWebHost = QStringLiteral("www.example.com");
const QString kDefaultContactAddress = QStringLiteral("quorvel@example.com");

QString MakerWebHost()
{
    return InstallationSetting(QStringLiteral("MakerWebHost"), kDefaultMakerWebHost, IsHostName);
}

QString ContactAddress()
{
    return InstallationSetting(QStringLiteral("ContactAddress"), kDefaultContactAddress, IsMailAddress);
}

// The programs the desktop needs for each kind of target, as the manual's chapter 2 lists
// their Debian packages, go into the box of a target it cannot open.
void OpenDocument(const QString &name)
{
    qv::OpenFileOnDesktop(QDir::currentPath(), QStringLiteral("working folder"), name,
                          QStringLiteral("Opening PDF documents needs a desktop with a PDF viewer."),
                          QStringLiteral("task-xfce-desktop evince"));
}

void OpenWebPage(const QString &address)
{
    qv::OpenOnDesktop(address, address, [] {
        return qv::InstallAdvice(QStringLiteral("Opening web pages needs a desktop with a web browser."),
                                 QStringLiteral("task-xfce-desktop firefox-esr"));
    });
}

void OpenMakerPage(const QString &path) { OpenWebPage(QStringLiteral("http://") + MakerWebHost() + path); }

} // namespace

void TMainFrm::BindHelpMenu()
{
    const std::pair<QAction *, void (TMainFrm::*)(QObject *)> items[] = {
        {UserManual1, &TMainFrm::UserManual1Click},
        {QuorvelBrochure1, &TMainFrm::QuorvelBrochure1Click},
        {HalcyraforProfessionals1, &TMainFrm::HalcyraforProfessionals1Click},
        {HalcyraRealTimePerformanceMonitoring1, &TMainFrm::HalcyraRealTimePerformanceMonitoring1Click},
        {GotoTarsel1, &TMainFrm::GotoTarsel1Click},
        {Disclaimer1, &TMainFrm::Disclaimer1Click},
        {QuorvelOnline1, &TMainFrm::QuorvelOnline1Click},
        {ContactQuorvelTeam1, &TMainFrm::ContactQuorvelTeam1Click},
        {MnuAbout, &TMainFrm::MnuAboutClick},
    };
    for (const auto &[item, handler] : items)
        qv::BindClick(item, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void TMainFrm::UserManual1Click(QObject *) { OpenDocument(QStringLiteral("Quorvel User Manual.pdf")); }

void TMainFrm::QuorvelBrochure1Click(QObject *) { OpenDocument(QStringLiteral("Quorvel Brochure.pdf")); }

void TMainFrm::HalcyraforProfessionals1Click(QObject *) { OpenMakerPage(QStringLiteral("/navigation/halcyra-pro")); }

void TMainFrm::HalcyraRealTimePerformanceMonitoring1Click(QObject *)
{
    OpenMakerPage(QStringLiteral("/navigation/halcyra-perfo"));
}

void TMainFrm::GotoTarsel1Click(QObject *)
{
    const QString address = QStringLiteral("ftp://") + MessageServerAddress() + QStringLiteral("/pub/");
    qv::OpenOnDesktop(address, address, [] {
        return QStringLiteral("Opening ftp:// addresses needs a desktop with a program that opens them, "
                              "such as an FTP client; current web browsers, Firefox ESR among them, no "
                              "longer do.");
    });
}

void TMainFrm::Disclaimer1Click(QObject *) { OpenDocument(QStringLiteral("Quorvel Disclaimer.pdf")); }

void TMainFrm::QuorvelOnline1Click(QObject *) { OpenMakerPage(QStringLiteral("/navigation/quorvel")); }

void TMainFrm::ContactQuorvelTeam1Click(QObject *)
{
    const QString address = QStringLiteral("mailto:") + ContactAddress();
    qv::OpenOnDesktop(address, address, [] {
        return qv::InstallAdvice(QStringLiteral("Writing mail needs a desktop with a mail program."),
                                 QStringLiteral("task-xfce-desktop thunderbird"));
    });
}

void TMainFrm::MnuAboutClick(QObject *) { AboutBox->ShowModal(); }
