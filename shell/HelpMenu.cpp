// The Help menu: the installation's documents, the maker's web pages, the message server's
// FTP folder and a mail to the maker, each handed to the desktop's "open" action, and the
// About box. Nothing here checks whether a target can be opened.
#include "platform/gui/UserInterface.h"
#include "shell/AboutBox.h"
#include "shell/DownloadStep.h"
#include "shell/QVMainForm.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kDefaultMakerWebHost = QStringLiteral("www.example.com");
const QString kDefaultContactAddress = QStringLiteral("quorvel@example.com");

// A host name of letters, digits and inner hyphens in dot-separated labels (a dotted IPv4
// address is one too): nothing that could end the host and start a path, a port, a query
// or another user in the URL.
const QString kHostName =
    QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*");

// The installation setting key when the whole of it has the form; otherwise the default,
// so that a setting can never turn a target into another URL.
QString CheckedSetting(const QString &key, const QRegularExpression &form, const QString &fallback)
{
    const QSettings settings(kInstallationSettingsFile, QSettings::IniFormat);
    const QString value = settings.value(key).toString().trimmed();
    return form.match(value).hasMatch() ? value : fallback;
}

QString MakerWebHost()
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(kHostName));
    return CheckedSetting(QStringLiteral("MakerWebHost"), form, kDefaultMakerWebHost);
}

// A plain address: no '?', '&' or '%' that would give the new mail headers, a body or an
// attachment of the setting's choosing.
QString ContactAddress()
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+-]+(?:\\.[A-Za-z0-9_+-]+)*@") + kHostName));
    return CheckedSetting(QStringLiteral("ContactAddress"), form, kDefaultContactAddress);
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
