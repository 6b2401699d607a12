#pragma once
// Modal windows of this program: shown in front, with Qt's application modality, so that
// until they hide the other windows take no input (clicks, keys, shortcuts, menus, drops,
// input-method text) while everything of their own works (their lists, menus and dialogs).
// Qt drops the window system's close request for a window under a modal one, yet every close
// box must work at every moment: on X that request is delivered here all the same. The main
// window's close ends the program's event loops (Form's main form exits the application),
// and with them the loop here; a window still shown then is cancelled.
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
