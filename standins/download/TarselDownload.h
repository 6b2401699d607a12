#pragma once
// A stand-in for the Tarsel download tool: in place of the network message server it serves
// a local message archive laid out as the server holds it, one file per GEO PRN, year, day
// of year and hour (PRN120/y2024/d123/h05.ems). It keeps the tool's contract: one period
// argument, Tarsel_download.cfg read from the current directory, the message files and
// downloaded.lst written there, and "ERROR:" with the reason as the list's first line on
// any failure (the reason is not repeated on the console).
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace tarsel {

// A failure whose text is the reason shown after "ERROR: ".
struct DownloadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The optional settings file of the stand-in in the current directory, read line by line as
// the program reads Quorvel.ini; its key "ArchiveFolder" names the archive (relative to the
// current directory; default "archive", also for an empty value).
inline const char *const kSettingsFile = "Tarsel_download.ini";

// The first and last UTC hour of the period argument, given as its words ("LAST 3",
// "LASTDAY", "PERIOD 2024 123 05 2024 123 07"). "LAST n" is the n whole hours before the
// hour of nowUtc, "LASTDAY" the 24 before it; a PERIOD includes both end hours.
struct Period {
    QDateTime first, last;
};
Period ParsePeriod(const QStringList &words, const QDateTime &nowUtc);

// Every hour of the period argument, in time order.
std::vector<QDateTime> PeriodHours(const QStringList &words, const QDateTime &nowUtc);

// The PRN number of a GEO PRN text of the configuration file ("PRN120" gives 120).
int GeoPrnNumber(const QString &text);

// Where an hour of a PRN lies in the archive, and the name of its downloaded copy.
QString ArchivePath(int prn, const QDateTime &hour);
QString DownloadedName(int prn, const QDateTime &hour);

// The whole download in the current directory, progress lines going to out. Returns the
// exit code: 0 when the messages were listed, 1 when the list holds the error.
int Run(const QStringList &arguments, const QDateTime &nowUtc, std::FILE *out);

} // namespace tarsel
