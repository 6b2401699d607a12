#pragma once
// A user at the real save dialog: each time the dialog comes up, the next answer is given.
// An answer is a name typed into the name field before pressing Save, "=" presses Save on
// the name the dialog offers, and "" presses Cancel (so does the dialog once the answers
// have run out).
#include "platform/gui/Modal.h"

#include <QApplication>
#include <QFileDialog>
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
};
