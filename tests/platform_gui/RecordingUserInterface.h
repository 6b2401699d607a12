#pragma once
// Stands in for the person at the screen: records every message box, error box, modal
// form and "open" request, and answers with preset results; an "open" fails when
// openFails is set.
#include "platform/gui/Form.h"
#include "platform/gui/UserInterface.h"

#include <QStringList>

struct RecordingUserInterface : qv::UserInterface {
    struct Message {
        QString text;
        QString caption;
        qv::MessageButtons buttons;
    };
    std::vector<Message> messages;
    QStringList errors;
    QStringList opened;
    std::vector<qv::Form *> modalForms;
    int messageAnswer = qv::mrOk;
    int modalAnswer = qv::mrOk;
    bool openFails = false;

    int MessageBox(const QString &text, const QString &caption, qv::MessageButtons buttons) override
    {
        messages.push_back({text, caption, buttons});
        return messageAnswer;
    }
    void ShowError(const QString &message) override { errors.append(message); }
    int ShowModal(qv::Form &form) override
    {
        modalForms.push_back(&form);
        return modalAnswer;
    }
    void ShellOpen(const QString &target, const std::function<void()> &onFailure) override
    {
        opened.append(target);
        if (openFails && onFailure)
            onFailure();
    }
};
