/*
 * Tests for qv::Form and qv::Application: sizing with a fixed border, the result of the modal
 * loop, input blocking while a modal form runs, Esc handling by border style, the close query,
 * resize notifications, and ending the application when its main form closes. The modal tests
 * schedule their actions with a zero-delay single-shot timer, so the actions run inside
 * ExecModal's loop once it has started. Each scheduled action ends with SetModalResult or a close,
 * so that ExecModal returns. Plain adds nothing to qv::Form; it only gives the tests a form type
 * to construct.
 */
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Plain : qv::Form {
    explicit Plain(QWidget *owner) : qv::Form(owner) {}
};

TEST(Form, FixedBorderKeepsTheClientSize)
{
    Plain form(nullptr);
    form.MenuBar()->addMenu("&File");
    form.SetBorder(qv::Form::Border::Single, true, false);
    form.SetClientSize(450, 600);
    form.show();
    // The menu bar takes height, yet the client area keeps exactly 450x600. Equal minimum and
    // maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.Client()->size(), QSize(450, 600));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // With SetBorder(Single, true, false) the window shows a minimize button and no maximize
    // button.
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(Form, ShowModalLoopReturnsTheModalResultOrCancelOnClose)
{
    Plain form(nullptr);
    // The zero-delay timer fires only once ExecModal's loop runs, so the result is set while the
    // form is shown modally.
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(qv::mrOk); });
    EXPECT_EQ(form.ExecModal(), qv::mrOk);
    EXPECT_FALSE(form.isVisible());

    // A close without any modal result makes ExecModal return mrCancel.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ExecModal(), qv::mrCancel);
}

// The middle of control, in the coordinates of its window.
QPoint Middle(QWidget *control) { return control->mapTo(control->window(), control->rect().center()); }

// While a modal form shows, the input that the window system brings to the program's other
// windows (clicks, keys, shortcut and menu keys) is held back, but the form's own controls,
// its lists among them, take theirs, and every window still takes its close request.
TEST(Form, ModalFormAloneTakesInputWhileEveryWindowTakesItsCloseRequest)
{
    // Runs once with no owner and once owned by the other window, to show that blocking does not
    // depend on ownership.
    for (bool ownedByTheOther : {false, true}) {
        SCOPED_TRACE(ownedByTheOther ? "owned by the other window" : "without an owner");
        Plain other(nullptr);
        QMenu *otherMenu = other.MenuBar()->addMenu("&File");
        QAction *save = otherMenu->addAction("&Save");
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        auto *otherButton = new QPushButton("other", other.Client());
        auto *otherEdit = new QLineEdit(other.Client());
        otherEdit->move(0, 40);
        other.SetClientSize(200, 100);
        other.show();
        Plain form(ownedByTheOther ? &other : nullptr);
        form.SetClientSize(200, 100);
        auto *formButton = new QPushButton("OK", form.Client());
        auto *formList = new QComboBox(form.Client());
        formList->addItems({"first", "second"});
        formList->move(0, 40);
        int otherClicks = 0;
        int saves = 0;
        QObject::connect(otherButton, &QPushButton::clicked, [&] { ++otherClicks; });
        QObject::connect(save, &QAction::triggered, [&] { ++saves; });
        QObject::connect(formButton, &QPushButton::clicked, [&] { form.SetModalResult(qv::mrOk); });
        bool otherClosed = false;
        bool otherMenuOpened = false;
        bool listOpened = false;
        QTimer::singleShot(0, &form, [&] {
            QWindow *otherWindow = other.windowHandle();
            // As a click on its title bar would.
            other.activateWindow();
            // Each input below is aimed at the blocked window: the click must not count, the typed
            // T must not reach the edit, Ctrl+S must not trigger Save, and Alt+F must not open the
            // File menu.
            QTest::mouseClick(otherWindow, Qt::LeftButton, {}, Middle(otherButton));
            otherEdit->setFocus();
            QTest::keyClick(otherWindow, Qt::Key_T);
            QTest::keyClick(otherWindow, Qt::Key_S, Qt::ControlModifier);
            QTest::keyClick(otherWindow, Qt::Key_F, Qt::AltModifier);
            otherMenuOpened = otherMenu->isVisible();
            // Hides the menu in case Alt+F did open it, so the rest of the test is not disturbed.
            otherMenu->hide();
            QCloseEvent request;
            // The close event is sent directly, and the window must still close even though it is
            // blocked.
            QCoreApplication::sendEvent(otherWindow, &request);
            otherClosed = !other.isVisible();
            // The form's list opens and takes its keys.
            formList->showPopup();
            QWidget *list = QApplication::activePopupWidget();
            listOpened = list != nullptr;
            if (list) {
                QTest::keyClick(list->windowHandle(), Qt::Key_Down);
                // The list starts on "first"; Down moves to index 1 and Return accepts it.
                QTest::keyClick(list->windowHandle(), Qt::Key_Return);
            }
            // Clicking OK sets mrOk and ends the modal loop.
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, Middle(formButton));
        });
        EXPECT_EQ(form.ExecModal(), qv::mrOk);
        EXPECT_EQ(otherClicks, 0);
        EXPECT_EQ(otherEdit->text(), "");
        EXPECT_EQ(saves, 0);
        EXPECT_FALSE(otherMenuOpened);
        EXPECT_TRUE(otherClosed);
        EXPECT_TRUE(listOpened);
        EXPECT_EQ(formList->currentIndex(), 1);
        // Afterwards the other window takes input again.
        other.show();
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, Middle(otherButton));
        EXPECT_EQ(otherClicks, 1);
    }
}

TEST(Form, EscInADialogDoesWhatItsCloseBoxDoesAndNothingInOtherWindows)
{
    // closes tells whether Esc is expected to close the form. Only a dialog closes, with plain or
    // keypad Esc, and only if its close query allows it.
    const struct {
        const char *what;
        qv::Form::Border border;
        bool canClose;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {"dialog", qv::Form::Border::Dialog, true, Qt::NoModifier, true},
        {"dialog, Esc of the keypad", qv::Form::Border::Dialog, true, Qt::KeypadModifier, true},
        {"dialog whose close query refuses", qv::Form::Border::Dialog, false, Qt::NoModifier, false},
        {"dialog, Shift+Esc", qv::Form::Border::Dialog, true, Qt::ShiftModifier, false},
        {"fixed window", qv::Form::Border::Single, true, Qt::NoModifier, false},
        {"sizeable window", qv::Form::Border::Sizeable, true, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Plain form(nullptr);
        form.SetBorder(c.border);
        // The key goes first to the control with the focus, which has no use for it.
        auto *edit = new QLineEdit(form.Client());
        int queries = 0;
        form.OnCloseQuery = [&](QObject *, bool &canClose) {
            ++queries;
            canClose = c.canClose;
        };
        bool openAfterEsc = true;
        QTimer::singleShot(0, &form, [&] {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape, c.modifiers);
            openAfterEsc = form.isVisible();
            if (openAfterEsc)
                form.SetModalResult(qv::mrOk);
        });
        const int result = form.ExecModal();
        EXPECT_EQ(openAfterEsc, !c.closes);
        EXPECT_EQ(result, c.closes ? qv::mrCancel : qv::mrOk);
        // The query runs once whenever Esc tries to close, whether it then allows or refuses.
        // Shift+Esc and non-dialog forms never try, so for them the count is 0. For example, the
        // refusing dialog gives 1 query and the result mrOk.
        EXPECT_EQ(queries, c.closes || !c.canClose ? 1 : 0);
    }
}

TEST(Form, CloseQueryCanKeepTheFormOpen)
{
    Plain form(nullptr);
    bool allow = false;
    form.OnCloseQuery = [&](QObject *, bool &canClose) { canClose = allow; };
    form.show();
    form.close();
    // The first close is refused, so the form stays visible.
    EXPECT_TRUE(form.isVisible());
    allow = true;
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST(Form, OnResizeRunsOncePerRealChangeAlsoWhileHidden)
{
    Plain form(nullptr);
    form.SetClientSize(300, 200);
    QList<QSize> sizes;
    form.OnResize = [&](QObject *) { sizes.append(form.frameGeometry().size()); };
    // SetSize changes the outer frame, which is why the handler records frameGeometry.
    form.SetSize(800, 600); // hidden: runs now
    form.SetSize(800, 600);
    // The size Qt holds back until now is no change, nor is the frame the window gets now.
    form.show();
    EXPECT_EQ(form.frameGeometry().size(), QSize(800, 600));
    form.SetSize(640, 480);
    // Only the two real changes are recorded: the repeated 800x600, the show and the frame that
    // comes with it add nothing.
    EXPECT_EQ(sizes, QList<QSize>({QSize(800, 600), QSize(640, 480)}));
}

TEST(Application, ClosingTheMainFormEndsTheLoopWhileAnotherWindowIsOpen)
{
    Plain *main = nullptr;
    Plain *other = nullptr;
    bool mainDestroyedWithVariableCleared = false;
    {
        qv::Application app;
        // The first form created becomes MainForm, and Forms lists the forms in creation order.
        app.CreateForm(main);
        app.CreateForm(other);
        EXPECT_EQ(app.MainForm(), main);
        EXPECT_EQ(app.Forms(), (std::vector<qv::Form *>{main, other}));
        int shows = 0;
        main->OnShow = [&](QObject *) { ++shows; };
        // Shows the other window and then closes the main form, all inside Run's loop.
        QTimer::singleShot(0, other, [&] {
            other->show();
            main->close();
        });
        // A safety net so that a fault here fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(5000);
        // The guard exits the loop with 99, so a hang would fail this check instead of blocking
        // the test run.
        EXPECT_EQ(app.Run(), 0);
        // Run shows the main form exactly once.
        EXPECT_EQ(shows, 1);
        EXPECT_TRUE(other->isVisible());
    }
    // Once the application goes out of scope, both variables passed to CreateForm are null again.
    mainDestroyedWithVariableCleared = main == nullptr && other == nullptr;
    EXPECT_TRUE(mainDestroyedWithVariableCleared);
}

} // namespace
