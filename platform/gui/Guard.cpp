/*
 * Turns any exception that escapes an event handler into the standard error box, so the program
 * goes on; only AbortError passes silently.
 */
#include "platform/gui/Guard.h"

#include "platform/gui/UserInterface.h"

#include <exception>

namespace qv {

void Abort() { throw AbortError(); }

void ShowCurrentException()
{
    QString message;
    try {
        // Rethrows the exception being handled so that the catch clauses below can sort it by
        // type.
        throw;
    } catch (const AbortError &) {
        return;
    } catch (const std::exception &e) {
        message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Adds a closing full stop when there is none, so "Disk full" is shown as "Disk full.".
    if (!message.isEmpty() && !message.endsWith(u'.'))
        message += u'.';
    UI().ShowError(message);
}

void Guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}

void RunHandler(const NotifyEvent &handler, QObject *sender)
{
    if (handler)
        Guard([&] { handler(sender); });
}

} // namespace qv
