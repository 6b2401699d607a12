#pragma once
// Every event handler runs through Guard: an exception that escapes it is shown in the
// standard error box and the program goes on, as users of the original program know it.
#include <QObject>
#include <functional>

namespace qv {

// An event handler: the sender is the control or menu item that raised the event.
using NotifyEvent = std::function<void(QObject *sender)>;

void Guard(const std::function<void()> &handler);

// Shows the standard error box for the exception being handled (call inside a catch).
void ShowCurrentException();

// Runs handler(sender) through Guard; does nothing for an empty handler.
void RunHandler(const NotifyEvent &handler, QObject *sender);

} // namespace qv
