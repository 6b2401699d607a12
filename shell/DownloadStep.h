#pragma once
// Settings of the installation that the download step shares with the rest of the shell.
#include "shell/Settings.h"

#include <QString>

// The download tool's configuration file in the working folder; its line 2 is the GEO PRN
// the main window selects again at start-up.
inline const QString kDownloadConfigFile = QStringLiteral("Tarsel_download.cfg");

// The message server's address, dotted IPv4: the setting MessageServerAddress of the
// installation, or its default when the setting is missing or is no such address.
QString MessageServerAddress();
