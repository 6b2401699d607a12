#pragma once
// The person at the screen with answers for the open-file dialog as well: each prompt is
// recorded and takes the next answer (a path, "" for Cancel, and the filter chosen). A
// modal form may be answered by onModal, which can fill it in before it "closes".
#include "tests/platform_gui/RecordingUserInterface.h"

#include <deque>
#include <functional>

struct FileDialogUserInterface : RecordingUserInterface {
    struct Prompt {
        QString title;
        QStringList filters;
        int filterIndex;
    };
    struct Answer {
        QString path;
        int filterIndex;
    };
    std::vector<Prompt> prompts;
    std::deque<Answer> answers;
    // Runs while a prompt is open, as a file dialog that moves the current folder would.
    std::function<void()> whilePrompting;
    std::function<int(qv::Form &)> onModal;

    int ShowModal(qv::Form &form) override {
        const int preset = RecordingUserInterface::ShowModal(form);
        return onModal ? onModal(form) : preset;
    }

    QString PromptOpenFileName(const QString &title, const QStringList &filters, int &filterIndex) override {
        prompts.push_back({title, filters, filterIndex});
        if (whilePrompting)
            whilePrompting();
        if (answers.empty())
            return {};
        const Answer a = answers.front();
        answers.pop_front();
        if (!a.path.isEmpty())
            filterIndex = a.filterIndex;
        return a.path;
    }
};
