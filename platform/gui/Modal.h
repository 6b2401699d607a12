#pragma once
// Modal windows of this program: shown in front, with the other windows taking no input
// (mouse, keys, wheel, touch) until they hide, as under the Windows library's modal windows.
// Qt's own modality is not used: Qt drops the window system's close request for a window under a modal one,
// and the main window's close box must work at every moment. That close ends the program's
// event loops (Form's main form exits the application), and with them the loop here; a
// window still shown then is cancelled.
#include <functional>

class QDialog;
class QWidget;

namespace qv {

// Shows window and serves events until it hides. When the loop ends with the window still
// shown (the program is ending), cancel runs, which must hide it.
void RunModal(QWidget &window, const std::function<void()> &cancel);

// RunModal for a dialog, cancelled by reject(); returns its result.
int RunModalDialog(QDialog &dialog);

// The innermost window RunModal shows; nullptr when none.
QWidget *ModalWindow();

} // namespace qv
