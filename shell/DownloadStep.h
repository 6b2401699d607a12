#pragma once
// Settings of the installation that the download step shares with the rest of the shell.
#include "shell/Settings.h"

#include <QString>

// The message server's address, dotted IPv4: the setting MessageServerAddress of the
// installation, or its default when the setting is missing or is no such address.
QString MessageServerAddress();
