#pragma once
// Everything the program asks of the person at the screen goes through one replaceable
// object: message boxes, the standard error box, modal forms and the desktop's "open"
// action. Tests put a recording stand-in in its place with ScopedUserInterface.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace qv {

class Form;

// Results of modal forms and message boxes, numbered as the original program numbers them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum class MessageButtons { Ok, OkCancel, YesNo };

class UserInterface {
public:
    virtual ~UserInterface();
    // A modal message box; returns the ModalResult of the button pressed. An Ok box asked for
    // while a loop that must not wait serves events (ServeEventsUnheld: a run reading its
    // child's output) returns mrOk at once and shows on, modal, until it is pressed.
    virtual int MessageBox(const QString &text, const QString &caption, MessageButtons buttons) = 0;
    // The standard error box of an exception that escaped a handler; returns at once in the
    // same case as an Ok box.
    virtual void ShowError(const QString &message) = 0;
    // Shows the form modally and returns its modal result.
    virtual int ShowModal(Form &form) = 0;
    // Hands a file path or a URL to the desktop's "open" action and returns at once.
    // onFailure runs when the action cannot start (before this returns) or when it ends
    // with a failure soon after (later, from the message loop); an action that runs on,
    // showing the target, gives no verdict.
    virtual void ShellOpen(const QString &target, const std::function<void()> &onFailure = {}) = 0;
    // A save dialog (filter as "JPEG files (*.jpg *.jpeg)"): the chosen path, with the
    // default extension added to a name that does not end in one of the filter's
    // (SaveFileNameFor), or "" when cancelled. Before it returns the name of a file that
    // exists, it asks (MessageBox) whether to replace it; No opens the dialog again on that
    // name. It leaves the current directory as it was.
    virtual QString PromptSaveFileName(const QString &filter, const QString &defaultExtension);
    // The printer set-up dialog for printer; false when cancelled.
    virtual bool PrinterSetup(QPrinter &printer);
    // An open dialog for one existing file, with title and Qt name filters ("Name (*.a *.b)");
    // filterIndex (1-based) is the filter shown first. Returns the chosen path and sets
    // filterIndex to the filter it was chosen under, or returns "" when cancelled.
    virtual QString PromptOpenFileName(const QString &title, const QStringList &filters, int &filterIndex);
};

// The path a file saved in the one format of filter gets: path itself when its name ends in
// one of the filter's extensions ("*.jpg *.jpeg"; case aside), else path with
// ".<defaultExtension>" added, as "graph.png" becomes "graph.png.jpg".
QString SaveFileNameFor(const QString &path, const QString &filter, const QString &defaultExtension);

// The interface in force.
UserInterface &UI();
// The interface of the person at the screen: real boxes and dialogs. In force unless
// replaced.
UserInterface &ScreenInterface();

// Puts another interface in force for the lifetime of this object.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(UserInterface &replacement);
    ~ScopedUserInterface();
    ScopedUserInterface(const ScopedUserInterface &) = delete;
    ScopedUserInterface &operator=(const ScopedUserInterface &) = delete;

private:
    UserInterface *previous_;
};

// The application's title: the caption of message boxes and of the error box.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

} // namespace qv
