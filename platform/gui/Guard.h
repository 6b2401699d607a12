#pragma once
// Every event handler runs through Guard: an exception that escapes it is shown in the
// standard error box and the program goes on, as users of the original program know it.
#include <QObject>
#include <exception>
#include <functional>

namespace qv {

// The silent exception: it leaves the handlers under way without a word, and neither Guard
// nor the application's event dispatch shows it (the original framework's EAbort).
struct AbortError : std::exception {
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Throws AbortError.
[[noreturn]] void Abort();

// An event handler: the sender is the control or menu item that raised the event.
using NotifyEvent = std::function<void(QObject *sender)>;

void Guard(const std::function<void()> &handler);

// Shows the standard error box for the exception being handled (call inside a catch);
// AbortError shows nothing.
void ShowCurrentException();

// Runs handler(sender) through Guard; does nothing for an empty handler.
void RunHandler(const NotifyEvent &handler, QObject *sender);

} // namespace qv
