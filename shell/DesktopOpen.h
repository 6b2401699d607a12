#pragma once
// Handing a document, a movie, a web page or a mail address to the desktop's "open" action,
// with the box that names what could not be opened and what to install. Nothing checks
// beforehand whether the desktop can open it.
#include <QString>
#include <functional>

namespace qv {

// Hands target to the desktop; when it cannot be opened, a box says "<shown> could not be
// opened." followed by advice(), asked for only then.
void OpenOnDesktop(const QString &target, const QString &shown, const std::function<QString()> &advice);

// The advice "<needs> On Debian 12, for example:" with the apt-get line of the packages.
QString InstallAdvice(const QString &needs, const QString &packages);

// Opens the file name of folder, named in quotes in the box; the advice there is that
// "The <folderKind> <folder> has no such file." when it is missing, else InstallAdvice.
void OpenFileOnDesktop(const QString &folder, const QString &folderKind, const QString &name,
                       const QString &needs, const QString &packages);

} // namespace qv
