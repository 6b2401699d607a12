#pragma once
// A small X client of the tests' own, beside the program under test on the same display: it
// lists the top-level windows, asks for the pointer and keyboard as any other program would
// (a grab that another client holds answers AlreadyGrabbed), sends a window the close
// request a window manager sends, and shows a window of its own that counts the keys it gets.
#include <QByteArray>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

class XClient {
public:
    explicit XClient(const QByteArray &display);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool Connected() const { return connection_ != nullptr; }

    struct Window {
        uint32_t id;
        bool mapped;
        bool overrideRedirect; // a menu, a list or a tip rather than a window of its own
    };
    // The children of the root window, bottom first.
    std::vector<Window> TopLevels();
    // Whether a window manager has taken the display (it names its check window on the root).
    bool WindowManagerRunning();
    // The windows a window manager manages (its client list); none without one.
    std::vector<uint32_t> Clients();
    QByteArray Title(uint32_t window);
    bool Mapped(uint32_t window);

    // The window that has the keyboard focus: the one keys typed now go to (the top-level
    // window holding it when the focus is on one of its children); 0 when the focus is on
    // no window (None or PointerRoot).
    uint32_t InputFocus();

    // Whether another client holds the pointer or the keyboard: this client's own grab of
    // it is refused. A grab this client gets is given back at once.
    bool PointerHeldElsewhere();
    bool KeyboardHeldElsewhere();

    // WM_PROTOCOLS / WM_DELETE_WINDOW, as a window manager sends it for a click on the
    // window's close box.
    void RequestClose(uint32_t window);

    // The window that has the keyboard.
    uint32_t KeyboardFocus();
    // A window of this client's own, shown; the keys it has got since are counted by KeysGot.
    uint32_t ShowKeyWindow();
    int KeysGot();

private:
    uint32_t Atom(const char *name);

    xcb_connection_t *connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t keyWindow_ = 0;
    int keys_ = 0;
};
