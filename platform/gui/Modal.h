#pragma once
// Modal windows of this program: shown in front, with Qt's application modality, so that
// until they hide the other windows take no input (clicks, keys, shortcuts, menus, drops,
// input-method text) while everything of their own works (their lists, menus and dialogs).
//
// A modal window takes the keyboard from a window of this program only: one that comes while
// another program has it leaves it there until the user turns to it. A modal window that is
// not on screen (minimised) takes no key: a key or a click on a window of this program under it
// brings it back instead. A modal window that closes while this program has the keyboard after
// the window it served has gone leaves the keyboard here (with the main window), not with
// whatever window the window manager finds next.
//
// Qt drops the window system's close request for a window under a modal one, yet the close box
// of every window that is not modal itself (the main window, the viewer) must work at every
// moment: on X that request is delivered here all the same. The close request of a modal
// window under its own inner dialog stays dropped: it must not go from under that dialog.
// The main window's close ends the program's event loops (Form's main form exits the
// application), and with them the loop here; a window still shown then is cancelled.
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace qv {

// Shows window and serves events until it hides. When the loop ends with the window still
// shown (the program is ending), cancel runs, which must hide it.
void RunModal(QWidget &window, const std::function<void()> &cancel);

// RunModal for a dialog, cancelled by reject(); returns its result.
int RunModalDialog(QDialog &dialog);

// Serves the pending events for a loop of the caller's own that must never wait for a window
// (a run reading its child's output). A box that an event asks for meanwhile without needing
// an answer shows without a loop of its own (see ShowModalAndReturn), so that the caller's
// loop goes on while the box shows.
void ServeEventsUnheld();

// Whether a box asked for now must not run a loop of its own: ServeEventsUnheld is serving
// events, and no modal window has run a loop of its own since.
bool EventsServedUnheld();

// Shows window modally as RunModal does, but returns at once; window is deleted once it has
// hidden.
void ShowModalAndReturn(std::unique_ptr<QWidget> window);

// The modal window shown last that still shows; nullptr when none.
QWidget *ModalWindow();

} // namespace qv
