#include "platform/gui/Form.h"

#include "platform/gui/Modal.h"
#include "platform/gui/UserInterface.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {
Form *g_mainForm = nullptr;
}

Form::Form(QWidget *owner) : QWidget(owner, Qt::Window)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    client_ = new QWidget(this);
    layout_->addWidget(client_);
    ApplyFlags();
}

Form::~Form()
{
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

QMenuBar *Form::MenuBar()
{
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        // The menu bar belongs to the window on every desktop, never to a global one.
        menuBar_->setNativeMenuBar(false);
        layout_->setMenuBar(menuBar_);
    }
    return menuBar_;
}

void Form::SetClientSize(int width, int height)
{
    if (border_ == Border::Sizeable) {
        client_->setMinimumSize(0, 0);
        client_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout_->setSizeConstraint(QLayout::SetDefaultConstraint);
        const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
        resize(width, height + menuHeight);
        client_->resize(width, height);
    } else {
        client_->setFixedSize(width, height);
        layout_->setSizeConstraint(QLayout::SetFixedSize);
        adjustSize();
    }
    CheckResized();
}

void Form::SetBorder(Border border, bool minimizeBox, bool maximizeBox)
{
    border_ = border;
    minimizeBox_ = minimizeBox;
    maximizeBox_ = maximizeBox;
    ApplyFlags();
    if (border_ != Border::Sizeable && client_->minimumSize() != client_->maximumSize())
        SetClientSize(client_->width(), client_->height());
}

void Form::SetStayOnTop(bool onTop)
{
    stayOnTop_ = onTop;
    ApplyFlags();
}

void Form::ApplyFlags()
{
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border_ == Border::Dialog) {
        f |= Qt::Dialog;
    } else {
        if (minimizeBox_)
            f |= Qt::WindowMinimizeButtonHint;
        if (maximizeBox_ && border_ == Border::Sizeable)
            f |= Qt::WindowMaximizeButtonHint;
    }
    if (stayOnTop_)
        f |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = isVisible();
    setWindowFlags(f);
    if (wasVisible)
        show();
}

void Form::CenterOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void Form::Show()
{
    show();
    raise();
    activateWindow();
}

int Form::ShowModal() { return UI().ShowModal(*this); }

int Form::ExecModal()
{
    modalResult_ = mrNone;
    modal_ = true;
    RunModal(*this, [this] { SetModalResult(mrCancel); });
    modal_ = false;
    return modalResult_;
}

void Form::SetModalResult(int result)
{
    modalResult_ = result;
    if (modal_ && result != mrNone)
        hide();
}

Form *Form::MainForm() { return g_mainForm; }
void Form::SetMainForm(Form *form) { g_mainForm = form; }

void Form::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    TakeOffFrame();
    if (centered_)
        CenterOnScreen();
    RunHandler(OnShow, this);
}

void Form::closeEvent(QCloseEvent *event)
{
    bool canClose = true;
    if (OnCloseQuery)
        Guard([&] { OnCloseQuery(this, canClose); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    if (modal_ && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    // Other windows (the viewer) may still be open: the program ends with its main form.
    // exit() rather than quit(): quit() would first ask every other window to close.
    if (g_mainForm == this)
        QCoreApplication::exit(0);
}

// Esc reaches the form when the control with the focus has no use for it.
void Form::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (border_ == Border::Dialog && event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::SetSize(int width, int height)
{
    outerSize_ = QSize(width, height);
    framePending_ = !isVisible();
    frameChecks_ = 0;
    resize(outerSize_ - (frameGeometry().size() - geometry().size()));
    // Qt tells a hidden window of its new size only when it is shown, after whatever the
    // caller set meanwhile: the handler runs now, and the late event is no change.
    CheckResized();
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CheckResized();
}

void Form::TakeOffFrame()
{
    if (!framePending_ || !isVisible())
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull()) {
        // Some window managers frame a window a moment after it is shown, and the window
        // hears of it by no event: it looks again for a while, then keeps the outer size
        // (no window manager, no frame).
        if (!frameCheckDue_ && frameChecks_ < kFrameChecks) {
            frameCheckDue_ = true;
            ++frameChecks_;
            QTimer::singleShot(kFrameCheckMs, this, [this] {
                frameCheckDue_ = false;
                TakeOffFrame();
            });
        }
        return;
    }
    framePending_ = false;
    // The handler ran when the size was set; the event of this correction, which may come
    // later from the window system, is no change.
    lastSize_ = outerSize_ - frame;
    resize(lastSize_);
}

void Form::CheckResized()
{
    if (size() == lastSize_)
        return;
    lastSize_ = size();
    RunHandler(OnResize, this);
}

} // namespace qv
