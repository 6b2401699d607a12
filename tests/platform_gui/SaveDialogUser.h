#pragma once
// A user at the real save dialog: each time the dialog comes up, the next answer is given.
// An answer is a name typed into the name field before pressing Save, "=" presses Save on
// the name the dialog offers, and "" presses Cancel (so does the dialog once the answers
// have run out).
#include "platform/gui/Modal.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPointer>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

class SaveDialogUser {
public:
    explicit SaveDialogUser(QStringList answers) : answers_(std::move(answers))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    // The name field's text each time the dialog came up.
    QStringList offered;

private:
    void Answer()
    {
        auto *dialog = qobject_cast<QFileDialog *>(qv::ModalWindow());
        // An answered dialog hides at once: one that shows is one to answer.
        if (!dialog || !dialog->isVisible())
            return;
        // The dialog lists its folder on a thread of its own and, once the list is in,
        // selects the file of the name it offered: an answer typed before then would be
        // overridden, which a user, slower than the listing, never sees.
        auto *model = dialog->findChild<QFileSystemModel *>();
        if (dialog != seen_) {
            seen_ = dialog;
            loaded_ = !model;
            ticks_ = 0;
            if (model)
                QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [this] { loaded_ = true; });
        }
        // Listed before the signal was connected: its entries are in. An empty folder gives
        // no sign either way and is waited out.
        if (!loaded_ && model && model->rowCount(model->index(model->rootPath())) > 0)
            loaded_ = true;
        if (!loaded_ && ++ticks_ < 50)
            return;
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        offered << (field ? field->text() : QString());
        const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
        if (answer.isEmpty() || !field) {
            dialog->reject();
            return;
        }
        if (answer != QLatin1String("="))
            field->setText(answer);
        // The Save button: the file dialog's own accept, reached through QDialog.
        static_cast<QDialog *>(dialog)->accept();
    }

    QStringList answers_;
    QTimer timer_;
    QPointer<QFileDialog> seen_;
    bool loaded_ = false;
    int ticks_ = 0;
};
