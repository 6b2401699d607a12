/*
 * Hands a target to the desktop through UI().ShellOpen, and only when opening fails shows a box
 * naming it, with advice built then: a missing-file note for files, otherwise the install line.
 */
#include "shell/DesktopOpen.h"

#include "platform/gui/UserInterface.h"

#include <QFileInfo>

namespace qv {

void OpenOnDesktop(const QString &target, const QString &shown, const std::function<QString()> &advice)
{
    UI().ShellOpen(target, [shown, advice] {
        UI().MessageBox(shown + QStringLiteral(" could not be opened.\n\n") + advice(), ApplicationTitle(),
                        MessageButtons::Ok);
    });
}

QString InstallAdvice(const QString &needs, const QString &packages)
{
    return needs + QStringLiteral(" On Debian 12, for example:\n\n    sudo apt-get install ") + packages;
}

void OpenFileOnDesktop(const QString &folder, const QString &folderKind, const QString &name,
                       const QString &needs, const QString &packages)
{
    const QString path = folder + u'/' + name;
    OpenOnDesktop(path, u'"' + name + u'"', [=] {
        // A missing file is told apart from a missing program, so only a file that exists gets the
        // install advice.
        if (!QFileInfo::exists(path))
            return QStringLiteral("The %1 %2 has no such file.").arg(folderKind, folder);
        return InstallAdvice(needs, packages);
    });
}

} // namespace qv
