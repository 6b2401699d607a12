#include "platform/gui/UserInterface.h"

#include "platform/gui/Form.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Modal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace qv {

UserInterface::~UserInterface() = default;

QString SaveFileNameFor(const QString &path, const QString &filter, const QString &defaultExtension)
{
    static const QRegularExpression extension(QStringLiteral(R"(\*(\.[^\s;*()]+))"));
    const QString name = QFileInfo(path).fileName();
    for (auto match = extension.globalMatch(filter); match.hasNext();)
        if (name.endsWith(match.next().captured(1), Qt::CaseInsensitive))
            return path;
    return path + u'.' + defaultExtension;
}

QString UserInterface::PromptSaveFileName(const QString &filter, const QString &defaultExtension)
{
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog itself adds an extension only to a name without any, and would ask about
    // replacing the file as typed rather than the one written: both are done here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    for (;;) {
        if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString path = SaveFileNameFor(dialog.selectedFiles().constFirst(), filter, defaultExtension);
        if (!QFileInfo::exists(path))
            return path;
        const QString question =
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
        if (MessageBox(question, QStringLiteral("Confirm Save As"), MessageButtons::YesNo) == mrYes)
            return path;
        dialog.selectFile(path);
    }
}

bool UserInterface::PrinterSetup(QPrinter &printer)
{
    QPrintDialog dialog(&printer);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

QString UserInterface::PromptOpenFileName(const QString &title, const QStringList &filters, int &filterIndex)
{
    QFileDialog dialog(nullptr, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= int(filters.size()))
        dialog.selectNameFilter(filters[filterIndex - 1]);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const int chosen = int(filters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        filterIndex = chosen + 1;
    return dialog.selectedFiles().constFirst();
}

namespace {

QString g_title;

// How long the opener's end still tells whether the target could be opened. An opener
// that finds no program for the target ends within a moment; one that found a program may
// run on as long as that program shows the target, and its end says nothing then.
constexpr int kVerdictMs = 10000;
constexpr int kPollMs = 50;

// Waits for an opener in a thread of its own, for a child that is no longer watched.
void ReapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Watches a running opener from the message loop, without blocking it: an end with a
// failure within the verdict time runs onFailure; after that time the opener is left to
// a reaper.
class OpenerWatch : public QObject {
public:
    OpenerWatch(pid_t pid, std::function<void()> onFailure)
        : QObject(QCoreApplication::instance()), pid_(pid), onFailure_(std::move(onFailure))
    {
        age_.start();
        connect(&timer_, &QTimer::timeout, this, &OpenerWatch::Poll);
        timer_.start(kPollMs);
    }
    ~OpenerWatch() override
    {
        if (pid_ > 0)
            ReapLater(pid_);
    }

private:
    void Poll()
    {
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (reaped == 0 && age_.elapsed() < kVerdictMs)
            return;
        timer_.stop();
        bool failed = false;
        if (reaped == pid_) {
            pid_ = -1;
            failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        } else if (reaped < 0) {
            pid_ = -1; // reaped elsewhere: no verdict
        }
        deleteLater();
        if (failed && onFailure_)
            Guard(onFailure_);
    }

    pid_t pid_;
    std::function<void()> onFailure_;
    QElapsedTimer age_;
    QTimer timer_;
};

// Hands target (a path or a URL) to xdg-open as its one argument: found in PATH, started
// from an argument vector, never read by a shell. Returns at once; the opener is watched
// from the message loop (see OpenerWatch), or reaped by a thread without a message loop.
void StartOpener(const QString &target, const std::function<void()> &onFailure)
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
    if (rc != 0) {
        if (onFailure)
            Guard(onFailure);
        return;
    }
    if (QCoreApplication::instance())
        new OpenerWatch(pid, onFailure);
    else
        ReapLater(pid);
}

class QtUserInterface final : public UserInterface {
public:
    int MessageBox(const QString &text, const QString &caption, MessageButtons buttons) override
    {
        auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, text);
        switch (buttons) {
        case MessageButtons::Ok:
            box->setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        }
        // A box with nothing to answer never holds a loop that must go on (a run's): it
        // shows on while the caller goes on.
        if (buttons == MessageButtons::Ok && EventsServedUnheld()) {
            ShowModalAndReturn(std::move(box));
            return mrOk;
        }
        RunModalDialog(*box);
        // A box cancelled at the program's end has no button clicked.
        switch (box->clickedButton() ? box->standardButton(box->clickedButton()) : QMessageBox::NoButton) {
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
        auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok);
        if (EventsServedUnheld())
            ShowModalAndReturn(std::move(box));
        else
            RunModalDialog(*box);
    }

    int ShowModal(Form &form) override { return form.ExecModal(); }

    void ShellOpen(const QString &target, const std::function<void()> &onFailure) override
    {
        StartOpener(target, onFailure);
    }
};

QtUserInterface g_qtInterface;
UserInterface *g_current = &g_qtInterface;

} // namespace

UserInterface &UI() { return *g_current; }
UserInterface &ScreenInterface() { return g_qtInterface; }

ScopedUserInterface::ScopedUserInterface(UserInterface &replacement) : previous_(g_current)
{
    g_current = &replacement;
}

ScopedUserInterface::~ScopedUserInterface() { g_current = previous_; }

QString ApplicationTitle() { return g_title; }
void SetApplicationTitle(const QString &title) { g_title = title; }

} // namespace qv
