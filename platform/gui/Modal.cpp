#include "platform/gui/Modal.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace qv {

namespace {

std::vector<QPointer<QWidget>> g_modalWindows;

QWidget *Innermost()
{
    for (auto it = g_modalWindows.rbegin(); it != g_modalWindows.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

// Whether Qt holds back the input of window for a modal window: the innermost modal window
// is neither window nor one of its parents or transient parents.
bool BlockedByModal(QWindow *window)
{
    QWindow *modal = QGuiApplication::modalWindow();
    return modal && modal != window && !modal->isAncestorOf(window, QWindow::IncludeTransients);
}

// Qt drops the window system's close request for a window under a modal window, yet the
// close box of every window works at every moment (the main window's ends the program). On X
// that request is a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW: for a window Qt
// holds back it is taken here and delivered as the close event Qt would have sent.
class CloseRequestFilter : public QAbstractNativeEventFilter {
public:
    // nullptr when the program does not run on an X display.
    static std::unique_ptr<CloseRequestFilter> OnThisDisplay()
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
        if (protocols == XCB_NONE || deleteWindow == XCB_NONE)
            return nullptr;
        std::unique_ptr<CloseRequestFilter> filter(new CloseRequestFilter(protocols, deleteWindow));
        QCoreApplication::instance()->installNativeEventFilter(filter.get());
        return filter;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit marks an event sent by another client, as a window manager sends it.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *request = static_cast<const xcb_client_message_event_t *>(message);
        if (request->format != 32 || request->type != protocols_ || request->data.data32[0] != deleteWindow_)
            return false;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->handle() || window->winId() != request->window || !BlockedByModal(window))
                continue;
            // Delivered from the message loop, as Qt delivers it: the close may run event
            // loops of its own, which must not run inside the window system's event.
            QMetaObject::invokeMethod(
                window,
                [window] {
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window, &close);
                },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }

private:
    CloseRequestFilter(xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : protocols_(protocols), deleteWindow_(deleteWindow)
    {
    }

    static xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_NONE);
        std::free(reply);
        return atom;
    }

    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

std::unique_ptr<CloseRequestFilter> g_closeRequests;

// Ends the loop when the window is hidden by the program (not when it is minimised).
class HideWatch : public QObject {
public:
    HideWatch(QWidget &window, QEventLoop &loop) : window_(window), loop_(loop) { window.installEventFilter(this); }
    ~HideWatch() override { window_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous())
            loop_.quit();
        return false;
    }

private:
    QWidget &window_;
    QEventLoop &loop_;
};

} // namespace

void RunModal(QWidget &window, const std::function<void()> &cancel)
{
    if (g_modalWindows.empty())
        g_closeRequests = CloseRequestFilter::OnThisDisplay();
    g_modalWindows.emplace_back(&window);
    const Qt::WindowModality before = window.windowModality();
    // Qt takes a new modality only at the next show.
    if (window.isVisible() && before != Qt::ApplicationModal)
        window.hide();
    window.setWindowModality(Qt::ApplicationModal);
    {
        QEventLoop loop;
        HideWatch watch(window, loop);
        // Kept in front of the window it serves by the window manager: a click on that window
        // must not bury it.
        QWidget *const active = QApplication::activeWindow();
        if (!window.parentWidget() && active && active != &window && active->windowHandle()) {
            window.winId();
            if (QWindow *handle = window.windowHandle())
                handle->setTransientParent(active->windowHandle());
        }
        window.show();
        window.raise();
        window.activateWindow();
        if (window.isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    if (window.isVisible() && cancel)
        cancel();
    // Shown again modeless, it holds back no other window.
    if (!window.isVisible())
        window.setWindowModality(before);
    g_modalWindows.pop_back();
    if (g_modalWindows.empty())
        g_closeRequests.reset();
}

int RunModalDialog(QDialog &dialog)
{
    dialog.setResult(0);
    RunModal(dialog, [&dialog] { dialog.reject(); });
    return dialog.result();
}

QWidget *ModalWindow() { return Innermost(); }

} // namespace qv
