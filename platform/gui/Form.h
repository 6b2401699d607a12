#pragma once
// A top-level window with a fixed client area on which controls are placed at their pixel
// positions, an optional menu bar above it, and the form events of the original program.
#include "platform/gui/Guard.h"
#include "platform/gui/UserInterface.h"

#include <QWidget>
#include <functional>

class QMenuBar;
class QVBoxLayout;

namespace qv {

class Form : public QWidget {
    Q_OBJECT
public:
    enum class Border {
        Sizeable, // resizable frame
        Single,   // fixed frame
        Dialog,   // fixed frame, close box only; Esc does what the close box does
    };

    // A form with an owner is destroyed with it; one without is owned by the application.
    explicit Form(QWidget *owner = nullptr);
    ~Form() override;

    // The client area: controls are its children, placed in client pixels.
    QWidget *Client() const { return client_; }
    // The menu bar above the client area, made on first use.
    QMenuBar *MenuBar();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }
    void SetClientSize(int width, int height);
    // Resizes the window to an outer size, frame included. OnResize runs at once when the
    // size changes, even while the form is hidden; a hidden window whose frame is not known
    // yet has the frame taken off when it is shown, without running OnResize again.
    void SetSize(int width, int height);
    // Border and border icons. The close box and system menu are always there.
    void SetBorder(Border border, bool minimizeBox = true, bool maximizeBox = true);
    void SetStayOnTop(bool onTop);
    // Opens centred on the screen (each time it is shown after being placed again).
    void SetCentered(bool centered) { centered_ = centered; }
    void CenterOnScreen();

    // Shows the form modeless, in front of the others.
    void Show();
    // Shows the form modally through the user interface and returns its modal result.
    int ShowModal();
    // The modal loop itself (RunModal): runs until the form is hidden; closing the form with
    // its close box gives mrCancel, and so does the program's end while it shows.
    int ExecModal();
    int ModalResult() const { return modalResult_; }
    // A non-zero result hides a modal form.
    void SetModalResult(int result);
    bool IsModal() const { return modal_; }

    // The application's main form: closing it ends the program.
    static Form *MainForm();
    static void SetMainForm(Form *form);

    NotifyEvent OnShow;
    std::function<void(QObject *sender, bool &canClose)> OnCloseQuery;
    // Runs when the size really changes, also for a form resized while hidden (not again
    // when it is shown).
    NotifyEvent OnResize;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyFlags();
    void CheckResized();
    void TakeOffFrame();

    QVBoxLayout *layout_;
    QWidget *client_;
    QMenuBar *menuBar_ = nullptr;
    Border border_ = Border::Sizeable;
    bool minimizeBox_ = true;
    bool maximizeBox_ = true;
    bool stayOnTop_ = false;
    bool centered_ = false;
    bool modal_ = false;
    int modalResult_ = mrNone;
    QSize lastSize_;
    // The outer size set while hidden, whose frame is taken off once the form is shown and
    // the window system has told its frame (some tell it only after the first show).
    QSize outerSize_;
    bool framePending_ = false;
    static constexpr int kFrameChecks = 20;
    static constexpr int kFrameCheckMs = 50;
    int frameChecks_ = 0;
    bool frameCheckDue_ = false;
};

} // namespace qv
