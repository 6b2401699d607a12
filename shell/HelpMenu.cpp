// The Help menu: the installation's documents, the maker's web pages, the message server's
// FTP folder and a mail to the maker, each handed to the desktop's "open" action, and the
// About box. Nothing here checks whether a target can be opened.
#include "platform/gui/UserInterface.h"
#include "shell/AboutBox.h"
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

void OpenDocument(const QString &name) { qv::UI().ShellOpen(QDir::currentPath() + u'/' + name); }

void OpenMakerPage(const QString &path) { qv::UI().ShellOpen(QStringLiteral("http://") + MakerWebHost() + path); }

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
    qv::UI().ShellOpen(QStringLiteral("ftp://") + MessageServerAddress() + QStringLiteral("/pub/"));
}

void TMainFrm::Disclaimer1Click(QObject *) { OpenDocument(QStringLiteral("Quorvel Disclaimer.pdf")); }

void TMainFrm::QuorvelOnline1Click(QObject *) { OpenMakerPage(QStringLiteral("/navigation/quorvel")); }

void TMainFrm::ContactQuorvelTeam1Click(QObject *) { qv::UI().ShellOpen(QStringLiteral("mailto:") + ContactAddress()); }

void TMainFrm::MnuAboutClick(QObject *) { AboutBox->ShowModal(); }
