#include "platform/gui/UserInterface.h"

#include "platform/gui/Form.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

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

namespace {

QString g_title;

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

    void ShellOpen(const QString &target) override
    {
        // A path of the file system opens the file; anything else is a URL (http:, ftp:,
        // mailto:).
        const bool isPath = target.startsWith(u'/') || QFileInfo(target).isAbsolute();
        QDesktopServices::openUrl(isPath ? QUrl::fromLocalFile(target) : QUrl(target));
    }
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
