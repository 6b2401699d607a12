#include "platform/gui/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

namespace qv {

namespace {

std::vector<QPointer<QWidget>> g_modalWindows;

QWidget *Innermost()
{
    for (auto it = g_modalWindows.rbegin(); it != g_modalWindows.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Holds back the input meant for widgets outside the innermost modal window. Its own pop-ups
// (a combo box's list) have it among their parents and pass.
class InputGate : public QObject {
protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (!IsInput(event->type()) || !receiver->isWidgetType())
            return false;
        QWidget *modal = Innermost();
        if (!modal)
            return false;
        for (QWidget *w = static_cast<QWidget *>(receiver); w; w = w->parentWidget())
            if (w == modal)
                return false;
        return true;
    }
};

// Ends the loop when the window is hidden by the program (not when it is minimised).
class HideWatch : public QObject {
public:
    HideWatch(QWidget &window, QEventLoop &loop) : window_(window), loop_(loop) { window.installEventFilter(this); }
    ~HideWatch() override { window_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window_ && event->type() == QEvent::Hide && !event->spontaneous())
            loop_.quit();
        return false;
    }

private:
    QWidget &window_;
    QEventLoop &loop_;
};

} // namespace

void RunModal(QWidget &window, const std::function<void()> &cancel)
{
    static InputGate gate;
    if (g_modalWindows.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(&gate);
    g_modalWindows.emplace_back(&window);
    {
        QEventLoop loop;
        HideWatch watch(window, loop);
        window.setWindowModality(Qt::NonModal);
        // Kept in front of the window it serves by the window manager, as Qt's modality
        // would keep it: a click on that window must not bury it.
        QWidget *const active = QApplication::activeWindow();
        if (!window.parentWidget() && active && active != &window && active->windowHandle()) {
            window.winId();
            if (QWindow *handle = window.windowHandle())
                handle->setTransientParent(active->windowHandle());
        }
        window.show();
        window.raise();
        window.activateWindow();
        if (window.isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
    if (window.isVisible() && cancel)
        cancel();
    g_modalWindows.pop_back();
    if (g_modalWindows.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&gate);
}

int RunModalDialog(QDialog &dialog)
{
    dialog.setResult(0);
    RunModal(dialog, [&dialog] { dialog.reject(); });
    return dialog.result();
}

QWidget *ModalWindow() { return Innermost(); }

} // namespace qv
