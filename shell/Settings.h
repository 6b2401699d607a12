#pragma once
// The installation's settings: an optional INI file in the working folder whose lines such
// as "MessageServerAddress=192.0.2.10" replace the defaults. Each line is read literally:
// the value is the rest of the line after the first "=", blanks at both ends trimmed. Every value that ends up in a
// URL or a file that a peer reads must have its whole expected form; anything else gives the
// default, so a setting can never turn a target into another one.
#include <QString>
#include <optional>

inline const QString kInstallationSettingsFile = QStringLiteral("Quorvel.ini");

// The setting key of the installation, trimmed, when accept takes it; otherwise fallback.
QString InstallationSetting(const QString &key, const QString &fallback, bool (*accept)(const QString &));

// The value of the last "key=value" line of the settings file at path; none when the file
// cannot be read or has no such line. Section lines ("[General]") and comment lines (first
// character ";" or "#") are passed over; keys compare exactly, blanks around them aside.
std::optional<QString> SettingsValue(const QString &path, const QString &key);

// Letters, digits and inner hyphens in dot-separated labels (a dotted IPv4 address is one
// too): nothing that could end a URL's host and start a path, a port, a query or a user.
bool IsHostName(const QString &text);
// Four decimal numbers of 0 to 255 separated by dots, each without a leading zero ("0"
// alone is one; "010" and "00" are not).
bool IsDottedIpv4(const QString &text);
// local@host with letters, digits and ". _ + -" before the "@": no "?", "&" or "%" that
// would add mail headers, a body or an attachment.
bool IsMailAddress(const QString &text);
bool IsNonEmpty(const QString &text);

// The message server's address, dotted IPv4: the setting MessageServerAddress of the
// installation, or its default when the setting is missing or is no such address.
QString MessageServerAddress();

// The files of the working folder from which the main window comes back as it was left: the
// download tool's configuration (its line 2 is the GEO PRN selected again at start-up) and
// the period selection.
inline const QString kDownloadConfigFile = QStringLiteral("Tarsel_download.cfg");
inline const QString kPeriodSettingsFile = QStringLiteral("frmwrk.cnf");
