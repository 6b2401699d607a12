#pragma once
// Settings of the installation that the download step shares with the rest of the shell.
#include <QString>

// The file of the installation's settings in the working folder, optional: lines such as
// "MessageServerAddress=192.0.2.10" (an INI file).
inline const QString kInstallationSettingsFile = QStringLiteral("Quorvel.ini");

// The message server's address, dotted IPv4: the setting MessageServerAddress of the
// installation, or its default when the setting is missing or is no such address.
QString MessageServerAddress();
