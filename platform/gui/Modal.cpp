#include "platform/gui/Modal.h"

#include "platform/gui/Form.h"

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
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace qv {

namespace {

// The modal windows on show, in the order they came: those RunModal serves and those
// ShowModalAndReturn left showing.
std::vector<QPointer<QWidget>> g_modalWindows;

// Modal windows shown while another program had the keyboard: until the user turns to this
// program they take no keyboard (Qt asks for it for every modal window it shows, and a window
// manager gives it to a window that accepts it).
std::vector<QPointer<QWidget>> g_awaitingKeyboard;

// ServeEventsUnheld calls under way that no RunModal loop has covered since.
int g_unheldServing = 0;

QWidget *Innermost()
{
    for (auto it = g_modalWindows.rbegin(); it != g_modalWindows.rend(); ++it)
        if (*it && (*it)->isVisible())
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

QWidget *WidgetOf(QWindow *window)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window)
            return widget;
    return nullptr;
}

// The window system's events that a modal window changes, on X:
// - the close request (WM_PROTOCOLS carrying WM_DELETE_WINDOW) of a window that is not modal
//   itself and that Qt holds back is taken here and delivered as the close event Qt would have
//   sent;
// - while the modal window is not on screen (minimised), a key meant for any window of this
//   program goes nowhere (Qt would give it to the unseen window), and a key or a click brings
//   the modal window back.
class ModalInputFilter : public QAbstractNativeEventFilter {
public:
    // nullptr when the program does not run on an X display.
    static std::unique_ptr<ModalInputFilter> OnThisDisplay()
    {
        auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return nullptr;
        const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
        const xcb_atom_t deleteWindow = Atom(connection, "WM_DELETE_WINDOW");
        if (protocols == XCB_NONE || deleteWindow == XCB_NONE)
            return nullptr;
        std::unique_ptr<ModalInputFilter> filter(new ModalInputFilter(connection, protocols, deleteWindow));
        QCoreApplication::instance()->installNativeEventFilter(filter.get());
        return filter;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The high bit marks an event sent by another client, as a window manager sends it.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE:
            return CloseRequest(*static_cast<const xcb_client_message_event_t *>(message));
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            return ModalWindowUnseen(event->response_type & 0x7f);
        case XCB_BUTTON_PRESS:
            // Qt drops the click on a window it holds back by itself.
            TurnedTo();
            ModalWindowUnseen(event->response_type & 0x7f);
            return false;
        case XCB_FOCUS_IN:
            TurnedTo();
            return false;
        default:
            return false;
        }
    }

private:
    ModalInputFilter(xcb_connection_t *connection, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : connection_(connection), protocols_(protocols), deleteWindow_(deleteWindow)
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

    bool CloseRequest(const xcb_client_message_event_t &request)
    {
        if (request.format != 32 || request.type != protocols_ || request.data.data32[0] != deleteWindow_)
            return false;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->handle() || window->winId() != request.window)
                continue;
            // A dialog under its own inner dialog keeps it: Qt drops the request.
            if (window->modality() != Qt::NonModal || !BlockedByModal(window))
                return false;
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

    // The user has turned to this program (a click, a window of it given the keyboard): the
    // modal windows that came meanwhile may take the keyboard again.
    static void TurnedTo()
    {
        for (const QPointer<QWidget> &w : std::exchange(g_awaitingKeyboard, {}))
            if (w) {
                w->overrideWindowFlags(w->windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
                if (QWindow *handle = w->windowHandle()) {
                    handle->setFlags(handle->flags() & ~Qt::WindowDoesNotAcceptFocus);
                    if (handle == QGuiApplication::modalWindow() && w->isVisible())
                        QMetaObject::invokeMethod(handle, [handle] { handle->requestActivate(); },
                                                  Qt::QueuedConnection);
                }
            }
    }

    // Whether the modal window is off the screen; then a press brings it back.
    bool ModalWindowUnseen(uint8_t type)
    {
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || !modal->handle() || OnScreen(modal->winId()))
            return false;
        if (type != XCB_KEY_RELEASE)
            QMetaObject::invokeMethod(modal, [modal] { BringBack(modal); }, Qt::QueuedConnection);
        return true;
    }

    bool OnScreen(WId window) const
    {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, xcb_window_t(window)), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    // A window the window manager minimised is mapped again, which restores it (the window
    // manager may not have told Qt yet), and taken to the front with the keyboard.
    static void BringBack(QWindow *modal)
    {
        if (!modal->isVisible() || !modal->handle())
            return;
        if (QWidget *widget = WidgetOf(modal); widget && (widget->windowState() & Qt::WindowMinimized))
            widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            xcb_map_window(connection, xcb_window_t(modal->winId()));
            xcb_flush(connection);
        }
        modal->raise();
        modal->requestActivate();
    }

    xcb_connection_t *connection_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
};

std::unique_ptr<ModalInputFilter> g_modalInput;

void Track(QWidget &window)
{
    if (g_modalWindows.empty())
        g_modalInput = ModalInputFilter::OnThisDisplay();
    g_modalWindows.emplace_back(&window);
}

void Untrack(QWidget *window)
{
    g_modalWindows.erase(std::remove_if(g_modalWindows.begin(), g_modalWindows.end(),
                                        [window](const QPointer<QWidget> &w) { return !w || w == window; }),
                         g_modalWindows.end());
    if (g_modalWindows.empty())
        g_modalInput.reset();
}

// The window of this program that has the keyboard; nullptr when another program has it. On X
// the server is asked: Qt hears of a loss of the keyboard only a moment later.
QWidget *WithKeyboard()
{
    QWidget *const active = QApplication::activeWindow();
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!active || !connection)
        return active;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_NONE);
    std::free(reply);
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == focus)
            return active;
    return nullptr;
}

// Makes window modal and shows it in front of the window it serves: only from a window of
// this program does it take the keyboard.
void Present(QWidget &window)
{
    // Qt takes a new modality only at the next show.
    if (window.isVisible() && window.windowModality() != Qt::ApplicationModal)
        window.hide();
    window.setWindowModality(Qt::ApplicationModal);
    QWidget *const active = WithKeyboard();
    const bool takeKeyboard = active != nullptr;
    // Set while hidden: the flag makes a new native window.
    if (window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == takeKeyboard)
        window.setWindowFlag(Qt::WindowDoesNotAcceptFocus, !takeKeyboard);
    if (!takeKeyboard)
        g_awaitingKeyboard.emplace_back(&window);
    window.winId();
    QWindow *const handle = window.windowHandle();
    // Kept in front of the window it serves by the window manager: a click on that window
    // must not bury it.
    if (!window.parentWidget() && active && active != &window && active->windowHandle() && handle)
        handle->setTransientParent(active->windowHandle());
    window.show();
    window.raise();
    if (takeKeyboard)
        window.activateWindow();
}

// Ends the loop when the window is hidden by the program (not when it is minimised).
class HideWatch : public QObject {
public:
    HideWatch(QWidget &window, std::function<void()> onHidden) : window_(window), onHidden_(std::move(onHidden))
    {
        window.installEventFilter(this);
    }
    ~HideWatch() override { window_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous())
            onHidden_();
        return false;
    }

private:
    QWidget &window_;
    std::function<void()> onHidden_;
};

} // namespace

void RunModal(QWidget &window, const std::function<void()> &cancel)
{
    Track(window);
    const Qt::WindowModality before = window.windowModality();
    // A box asked for inside this loop holds only this loop.
    const int unheld = std::exchange(g_unheldServing, 0);
    {
        QEventLoop loop;
        HideWatch watch(window, [&loop] { loop.quit(); });
        Present(window);
        if (window.isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    if (window.isVisible() && cancel)
        cancel();
    Untrack(&window);
    g_unheldServing = unheld;
    // Shown again modeless, it holds back no other window.
    if (!window.isVisible())
        window.setWindowModality(before);
}

int RunModalDialog(QDialog &dialog)
{
    dialog.setResult(0);
    RunModal(dialog, [&dialog] { dialog.reject(); });
    return dialog.result();
}

void ServeEventsUnheld()
{
    struct Serving {
        Serving() { ++g_unheldServing; }
        ~Serving() { --g_unheldServing; }
    } serving;
    QCoreApplication::processEvents();
}

bool EventsServedUnheld() { return g_unheldServing > 0; }

void ShowModalAndReturn(std::unique_ptr<QWidget> owned)
{
    QWidget *const window = owned.release();
    Track(*window);
    auto *watch = new HideWatch(*window, [window, once = true]() mutable {
        if (!std::exchange(once, false))
            return;
        Untrack(window);
        window->deleteLater();
    });
    watch->setParent(window);
    // A box still shown when the program ends goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QWidget::hide);
    Present(*window);
}

QWidget *ModalWindow() { return Innermost(); }

} // namespace qv
