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
// The request that last asked the X server where the keyboard is: an event from before its
// answer (served late, as a busy program serves them) tells nothing of the user since.
uint32_t g_keyboardAskedAt = 0;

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

// The time of the last key or button press this program saw on X; 0 when none.
uint32_t g_lastPress = 0;

// Whether this program has the keyboard, as the X server's focus events have told so far:
// Qt's own account is behind, and forgets its window with the keyboard as that window hides.
bool g_keyboardHere = false;

// Asks the window manager to show window (restored) in front with the keyboard, as it does
// for a click on it or a pager's choice: a step the user took in this program moves the
// keyboard there, which a window manager that guards against programs taking the keyboard
// would refuse to the program's own request (Qt's requestActivate). Nothing on a display
// without a window manager that takes such requests; Qt's request serves there.
void ActivateForTheUser(QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.handle())
        return;
    static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(kName)), kName), nullptr);
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_window_t(window.winId())), nullptr);
    if (atom && atom->atom != XCB_NONE && geometry) {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = xcb_window_t(window.winId());
        request.type = atom->atom;
        request.data.data32[0] = 2; // asked for by the user
        request.data.data32[1] = g_lastPress ? g_lastPress : uint32_t(XCB_CURRENT_TIME);
        xcb_send_event(connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(connection);
    }
    std::free(atom);
    std::free(geometry);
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
            g_lastPress = reinterpret_cast<const xcb_key_press_event_t *>(event)->time;
            return ModalWindowUnseen(true);
        case XCB_KEY_RELEASE:
            return ModalWindowUnseen(false);
        case XCB_BUTTON_PRESS:
            g_lastPress = reinterpret_cast<const xcb_button_press_event_t *>(event)->time;
            // Qt drops the click on a window it holds back by itself.
            TurnedTo(*event);
            ModalWindowUnseen(true);
            return false;
        case XCB_GE_GENERIC:
            return InputExtensionEvent(*static_cast<const xcb_ge_generic_event_t *>(message));
        case XCB_FOCUS_IN:
            if (KeyboardMoved(*static_cast<const xcb_focus_in_event_t *>(message))) {
                g_keyboardHere = true;
                TurnedTo(*event);
            }
            return false;
        case XCB_FOCUS_OUT:
            if (KeyboardMoved(*static_cast<const xcb_focus_out_event_t *>(message)) &&
                static_cast<const xcb_focus_out_event_t *>(message)->detail != XCB_NOTIFY_DETAIL_INFERIOR)
                g_keyboardHere = false;
            return false;
        default:
            return false;
        }
    }

private:
    ModalInputFilter(xcb_connection_t *connection, xcb_atom_t protocols, xcb_atom_t deleteWindow)
        : connection_(connection), protocols_(protocols), deleteWindow_(deleteWindow)
    {
        xcb_query_extension_reply_t *input = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, uint16_t(std::strlen("XInputExtension")), "XInputExtension"),
            nullptr);
        if (input && input->present)
            inputOpcode_ = input->major_opcode;
        std::free(input);
    }

    // Whether the keyboard went to or from a window of this program (not just the pointer's
    // place, and not a grab that holds it for a moment).
    static bool KeyboardMoved(const xcb_focus_in_event_t &event)
    {
        return event.detail != XCB_NOTIFY_DETAIL_POINTER && event.detail != XCB_NOTIFY_DETAIL_NONE &&
               (event.mode == XCB_NOTIFY_MODE_NORMAL || event.mode == XCB_NOTIFY_MODE_WHILE_GRABBED);
    }

    // The pointer's presses come through the input extension (version 2) when Qt asks for
    // them so; a press there is a click as the core event is.
    bool InputExtensionEvent(const xcb_ge_generic_event_t &event)
    {
        // The extension's event types of a key, a button and a touch going down.
        enum : uint16_t { KeyPress = 2, ButtonPress = 4, TouchBegin = 18 };
        if (inputOpcode_ < 0 || event.extension != inputOpcode_)
            return false;
        if (event.event_type != KeyPress && event.event_type != ButtonPress && event.event_type != TouchBegin)
            return false;
        // Every device event carries its time after the device id.
        uint32_t time = 0;
        std::memcpy(&time, reinterpret_cast<const char *>(&event) + 12, sizeof time);
        g_lastPress = time;
        TurnedTo(reinterpret_cast<const xcb_generic_event_t &>(event));
        const bool unseen = ModalWindowUnseen(true);
        return event.event_type == KeyPress && unseen;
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
    static void TurnedTo(const xcb_generic_event_t &event)
    {
        if (int32_t(event.full_sequence - g_keyboardAskedAt) < 0)
            return;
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
    bool ModalWindowUnseen(bool press)
    {
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || !modal->handle() || OnScreen(modal->winId()))
            return false;
        if (press)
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
        ActivateForTheUser(*modal);
    }

    xcb_connection_t *connection_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    int inputOpcode_ = -1;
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
    const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(connection);
    g_keyboardAskedAt = asked.sequence;
    xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(connection, asked, nullptr);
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
    g_keyboardHere = takeKeyboard;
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

// A modal window closed while this program had the keyboard: when the window it served has
// gone meanwhile (the viewer closed under its Save As), the keyboard stays in this program and
// goes to the modal window under it or to the main window. The window manager would give it to
// the window used before, which may be another program's.
void KeepKeyboard(QWidget &closed)
{
    QWindow *served = nullptr;
    if (QWidget *parent = closed.parentWidget())
        served = parent->window()->windowHandle();
    else if (QWindow *handle = closed.windowHandle())
        served = handle->transientParent();
    // Qt and the window manager give the keyboard back to it.
    if (served && served->isVisible())
        return;
    QWidget *next = Innermost();
    if (!next)
        next = Form::MainForm();
    if (!next || !next->isVisible() || !next->windowHandle() || next == &closed)
        return;
    next->activateWindow();
    ActivateForTheUser(*next->windowHandle());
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
        if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
            if (g_modalInput ? g_keyboardHere : QApplication::activeWindow() != nullptr)
                KeepKeyboard(window_);
            onHidden_();
        }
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
