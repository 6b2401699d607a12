#include "platform/gui/UserInterface.h"

#include "platform/gui/Form.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace qv {

UserInterface::~UserInterface() = default;

QString UserInterface::PromptSaveFileName(const QString &filter, const QString &defaultExtension)
{
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool UserInterface::PrinterSetup(QPrinter &printer)
{
    QPrintDialog dialog(&printer);
    return dialog.exec() == QDialog::Accepted;
}

QString UserInterface::PromptOpenFileName(const QString &title, const QStringList &filters, int &filterIndex)
{
    QFileDialog dialog(nullptr, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= int(filters.size()))
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        filterIndex = chosen + 1;
    return dialog.selectedFiles().constFirst();
}

namespace {

QString g_title;

// Hands target (a path or a URL) to xdg-open as its one argument: found in PATH, started
// from an argument vector, never read by a shell. Returns at once; a thread of its own
// reaps the opener. An opener that cannot start shows nothing, as the desktop's own
// "open" shows nothing for a target it cannot open.
void StartOpener(const QString &target)
{
    QByteArray program("xdg-open");
    QByteArray argument = QFile::encodeName(target);
    char *argv[] = {program.data(), argument.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return;
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

class QtUserInterface final : public UserInterface {
public:
    int MessageBox(const QString &text, const QString &caption, MessageButtons buttons) override
    {
        QMessageBox box(QMessageBox::NoIcon, caption, text);
        switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok:
            return mrOk;
        case QMessageBox::Yes:
            return mrYes;
        case QMessageBox::No:
            return mrNo;
        default:
            return mrCancel;
        }
    }

    void ShowError(const QString &message) override
    {
        QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok);
        box.exec();
    }

    int ShowModal(Form &form) override { return form.ExecModal(); }

    void ShellOpen(const QString &target) override { StartOpener(target); }
};

QtUserInterface g_qtInterface;
UserInterface *g_current = &g_qtInterface;

} // namespace

UserInterface &UI() { return *g_current; }

ScopedUserInterface::ScopedUserInterface(UserInterface &replacement) : previous_(g_current)
{
    g_current = &replacement;
}

ScopedUserInterface::~ScopedUserInterface() { g_current = previous_; }

QString ApplicationTitle() { return g_title; }
void SetApplicationTitle(const QString &title) { g_title = title; }

} // namespace qv
