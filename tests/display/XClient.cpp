/*
 * Inspects and drives an X display over xcb for the tests: it lists the root's children, checks
 * whether windows are viewable, finds the top-level window holding the focus, tries grabs to see
 * whether another client holds the pointer or keyboard, reads root and window properties, asks a
 * window to close, and counts key presses on a window of its own. The constructor keeps the
 * connection only when connecting and finding the screen both succeed. Every method except Atom
 * returns an empty, false or zero result without a connection. Each xcb reply is freed with
 * std::free after its fields are read.
 */
#include "XClient.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

XClient::XClient(const QByteArray &display)
{
    int screenNumber = 0;
    // xcb_connect returns a connection object even when it fails, so the error branch must still
    // disconnect. screenNumber receives the screen given in the display name.
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps the iterator to the requested screen; rem drops to 0 when the index is past the last
    // screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // Set only after both checks, so the other methods see a connection only when it is usable.
    connection_ = connection;
    root_ = screens.data->root;
}

XClient::~XClient()
{
    if (connection_)
        xcb_disconnect(connection_);
}

std::vector<XClient::Window> XClient::TopLevels()
{
    std::vector<Window> windows;
    if (!connection_)
        return windows;
    // Only the direct children of the root, which are the top-level windows.
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
        if (!attributes)
            continue; // gone meanwhile
        // Viewable means the window and all its ancestors are mapped. Override-redirect windows
        // are ones the window manager does not manage.
        windows.push_back({children[i], attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                           attributes->override_redirect != 0});
        std::free(attributes);
    }
    std::free(tree);
    return windows;
}

bool XClient::Mapped(uint32_t window)
{
    if (!connection_)
        return false;
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
    // A window that has vanished gives a null reply, which counts as not mapped.
    const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return mapped;
}

uint32_t XClient::InputFocus()
{
    if (!connection_)
        return 0;
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    uint32_t window = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    // Focus set to none, to PointerRoot or to the root itself has no top-level window, so the
    // result is 0.
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT || window == root_)
        return 0;
    // Up to the child of the root window.
    for (;;) {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
        if (!tree)
            return 0; // gone meanwhile
        const uint32_t parent = tree->parent;
        std::free(tree);
        // Returns the root's child that contains the focus; for a focused child inside a frame,
        // the result is the frame.
        if (parent == root_ || parent == XCB_NONE)
            return window;
        window = parent;
    }
}

bool XClient::PointerHeldElsewhere()
{
    if (!connection_)
        return false;
    // Tries an active grab on the root. A status of already grabbed means another client holds the
    // pointer.
    xcb_grab_pointer_reply_t *reply = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    // Releases the grab only when it succeeded, so the probe never leaves a grab of its own
    // behind.
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    std::free(reply);
    // No reply follows the ungrab, so the flush is what sends it now.
    xcb_flush(connection_);
    return held;
}

bool XClient::KeyboardHeldElsewhere()
{
    if (!connection_)
        return false;
    xcb_grab_keyboard_reply_t *reply = xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
        xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    std::free(reply);
    xcb_flush(connection_);
    return held;
}

uint32_t XClient::Atom(const char *name)
{
    // only_if_exists is 0, so the server creates the atom if it does not exist yet.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

void XClient::RequestClose(uint32_t window)
{
    if (!connection_)
        return;
    xcb_client_message_event_t message;
    // Zeroing first leaves the unused data words and fields at 0 in the event sent.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask, the event goes to the client that created the window, which is how
    // a WM_DELETE_WINDOW request reaches its owner.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
    xcb_flush(connection_);
}

std::vector<uint32_t> XClient::Clients()
{
    std::vector<uint32_t> clients;
    if (!connection_)
        return clients;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024),
        nullptr);
    // The format check also covers a missing property, whose reply has format 0.
    if (reply && reply->format == 32) {
        const auto *windows = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        // The value length counts bytes, so it is divided by 4 to get window ids.
        clients.assign(windows, windows + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return clients;
}

QByteArray XClient::Title(uint32_t window)
{
    if (!connection_)
        return {};
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, Atom("_NET_WM_NAME"), XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    QByteArray title;
    if (reply)
        title = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return title;
}

uint32_t XClient::KeyboardFocus()
{
    if (!connection_)
        return 0;
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    // Unlike InputFocus, this returns the focus value as the server reports it, including the root
    // or PointerRoot.
    const uint32_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

uint32_t XClient::ShowKeyWindow()
{
    if (!connection_)
        return 0;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    // Overwrites keyWindow_, so presses on a window made by an earlier call stop counting.
    keyWindow_ = xcb_generate_id(connection_);
    // A white background pixel and key-press events, in the order their bits appear in the value
    // mask.
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, keyWindow_, root_, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      values);
    xcb_map_window(connection_, keyWindow_);
    xcb_flush(connection_);
    return keyWindow_;
}

int XClient::KeysGot()
{
    if (!connection_)
        return 0;
    // Drains every queued event without blocking. Masking with 0x7f clears the sent-event bit, so
    // synthetic presses count as well.
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS &&
            reinterpret_cast<xcb_key_press_event_t *>(event)->event == keyWindow_)
            ++keys_;
        std::free(event);
    }
    // keys_ keeps growing across calls; it is never reset.
    return keys_;
}

bool XClient::WindowManagerRunning()
{
    if (!connection_)
        return false;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, root_, Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    // A present property holding one window id is 4 bytes long.
    const bool running = reply && xcb_get_property_value_length(reply) == 4;
    std::free(reply);
    return running;
}
