// Quorvel on a real X server with a window manager (openbox), driven from outside as a user
// drives it: a modal window that is not on screen takes no key and comes back when a window
// under it is used; the keyboard stays with Quorvel when a dialog closes after the window it
// served; the close request of a dialog under its own inner dialog leaves both; a box
// that comes while another program has the keyboard leaves the keys there; and a box never
// holds a run.
#include "XClient.h"
#include "XServer.h"
#include "tests/Within.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kDriver = QStringLiteral(QV_DISPLAY_DRIVER);

class WindowManagerOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (XServer::Installed(XServer::WithWindowManager))
            server_ = std::make_unique<XServer>(XServer::WithWindowManager);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << "Xvfb or openbox is not installed: these checks need a real X server with a "
                            "window manager (scripts/install-deps.sh --tests installs them)";
        ASSERT_FALSE(server_->Display().isEmpty()) << "Xvfb did not start: "
                                                   << server_->ServerErrors().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is not installed (scripts/install-deps.sh --tests installs it)";
        x_ = std::make_unique<XClient>(server_->Display());
        ASSERT_TRUE(x_->Connected());
        ASSERT_TRUE(x_->WindowManagerRunning()) << server_->ManagerErrors().toStdString();
        ASSERT_TRUE(work_.isValid());
        // The desktop's opener fails at once, as one that finds no program for the target.
        ASSERT_TRUE(QDir(work_.path()).mkpath(QStringLiteral("bin")));
        WriteProgram(InWork("bin/xdg-open"), "#!/bin/sh\nexit 1\n");
    }
    void TearDown() override
    {
        if (quorvel_.state() != QProcess::NotRunning) {
            quorvel_.kill();
            quorvel_.waitForFinished(5000);
        }
    }

    static void WriteProgram(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Quorvel in the working folder, its main window and the viewer (with a graph) on show.
    void StartQuorvel()
    {
        if (quorvel_.state() != QProcess::NotRunning) {
            quorvel_.kill();
            quorvel_.waitForFinished(5000);
        }
        main_ = viewer_ = 0;
        said_.clear();
        QProcessEnvironment environment = server_->Environment();
        environment.insert(QStringLiteral("PATH"), InWork("bin") + u':' + environment.value("PATH"));
        quorvel_.setWorkingDirectory(work_.path());
        quorvel_.setProcessEnvironment(environment);
        quorvel_.start(kDriver, {});
        ASSERT_TRUE(quorvel_.waitForStarted(10000));
        ASSERT_TRUE(Said("viewer ")) << said_.toStdString() << quorvel_.readAllStandardError().toStdString();
        DriverWindows(said_, main_, viewer_);
        ASSERT_TRUE(main_ && viewer_) << said_.toStdString();
        ASSERT_TRUE(Within(10000, [&] { return x_->Mapped(main_) && x_->Mapped(viewer_); }));
    }

    // Whether the driver has printed text (within a few seconds).
    bool Said(const QByteArray &text, int ms = 10000)
    {
        return Within(ms, [&] {
            quorvel_.waitForReadyRead(50);
            said_ += quorvel_.readAllStandardOutput();
            return said_.contains(text) || quorvel_.state() == QProcess::NotRunning;
        }) && said_.contains(text);
    }

    void Do(const QString &action)
    {
        quorvel_.write(action.toLocal8Bit() + '\n');
        ASSERT_TRUE(quorvel_.waitForBytesWritten(5000));
    }

    void Xdotool(const QStringList &arguments) { server_->Xdotool(arguments); }
    void Keys(const QStringList &keys) { Xdotool(QStringList{"key", "--delay", "60"} + keys); }
    void Type(const QString &text) { Xdotool({"type", "--delay", "60", text}); }
    // Through the window manager, as a click on the window or a pager does.
    void Activate(uint32_t window) { Xdotool({"windowactivate", QString::number(window)}); }

    // A window of Quorvel's on show other than the main window and the viewer, with title
    // when one is given; 0 when there is none.
    uint32_t ShownDialog(const QByteArray &title = {})
    {
        for (uint32_t w : x_->Clients())
            if (w != main_ && w != viewer_ && w != keyWindow_ && x_->Mapped(w) &&
                (title.isEmpty() || x_->Title(w) == title))
                return w;
        return 0;
    }
    uint32_t WaitForDialog(const QByteArray &title = {})
    {
        uint32_t dialog = 0;
        Within(10000, [&] { return (dialog = ShownDialog(title)) != 0; });
        return dialog;
    }

    bool CloseQuorvel()
    {
        x_->RequestClose(main_);
        return quorvel_.waitForFinished(10000) && quorvel_.exitStatus() == QProcess::NormalExit &&
               quorvel_.exitCode() == 0;
    }

    QString InWork(const QString &name) const { return work_.path() + u'/' + name; }

    static inline std::unique_ptr<XServer> server_;
    std::unique_ptr<XClient> x_;
    QTemporaryDir work_;
    QProcess quorvel_;
    QByteArray said_;
    uint32_t main_ = 0, viewer_ = 0, keyWindow_ = 0;
};

// The run's option dialog minimised (the window manager takes the main window with it, the
// viewer stays): Return pressed on the viewer reaches no unseen dialog, so no run starts, and
// that key or a click on the viewer brings the dialog back with the keyboard.
TEST_F(WindowManagerOnDisplay, AMinimisedModalWindowTakesNoKeyAndComesBackWhenAWindowUnderItIsUsed)
{
    StartQuorvel();
    // Used last before Quorvel, another program's window is where the window manager gives
    // the keyboard when Quorvel's dialog is minimised.
    keyWindow_ = x_->ShowKeyWindow();
    ASSERT_TRUE(Within(5000, [&] { return x_->Mapped(keyWindow_); }));
    Activate(keyWindow_);
    ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == keyWindow_; }));
    Activate(main_);
    ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == main_; }));
    Do("option");
    const uint32_t dialog = WaitForDialog();
    ASSERT_NE(dialog, 0u);
    // As a user would, once it is there with the keyboard.
    ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == dialog; }));
    const struct Case {
        const char *name;
        bool click;
    } cases[] = {
        {"Return on the viewer", false},
        {"a click on the viewer", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Xdotool({"windowminimize", QString::number(dialog)});
        // Where the window manager then puts the keyboard is its own affair.
        ASSERT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); }));
        ASSERT_TRUE(x_->Mapped(viewer_));
        if (c.click) {
            Xdotool({"mousemove", "--window", QString::number(viewer_), "200", "200", "click", "1"});
        } else {
            Xdotool({"windowfocus", QString::number(viewer_)});
            ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == viewer_; }));
            Keys({"Return"});
        }
        EXPECT_TRUE(Within(5000, [&] { return x_->Mapped(dialog) && x_->KeyboardFocus() == dialog; }))
            << "the dialog is not back with the keyboard, or it took the key and closed";
        EXPECT_TRUE(QDir(work_.path()).entryList({"*.cfg"}, QDir::Files).isEmpty()) << "the unseen dialog took the key";
    }
    Activate(dialog);
    ASSERT_TRUE(Within(5000, [&] { return x_->Mapped(dialog) && x_->KeyboardFocus() == dialog; }));
    Keys({"Escape"});
    EXPECT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); }));
    EXPECT_TRUE(QDir(work_.path()).entryList({"*.cfg"}, QDir::Files).isEmpty()) << "the unseen dialog took the key";
    EXPECT_TRUE(CloseQuorvel());
}

// The viewer closed while its Save as shows: when Save as closes, the keyboard comes back to
// Quorvel's main window, not to another program's window used before the viewer; but when the user has
// turned to another program meanwhile, it stays there.
TEST_F(WindowManagerOnDisplay, TheKeyboardStaysWithQuorvelWhenSaveAsClosesAfterTheViewer)
{
    const struct Case {
        const char *name;
        bool turnedAway; // the user turns to the other program before Save as closes
    } cases[] = {
        {"Save as closed with Escape", false},
        {"Save as closed from the other program", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartQuorvel();
        if (!keyWindow_)
            keyWindow_ = x_->ShowKeyWindow();
        ASSERT_TRUE(Within(5000, [&] { return x_->Mapped(keyWindow_); }));
        // Used between Quorvel's main window and the viewer, the other program's window is
        // where the window manager would give the keyboard once the viewer and Save as go.
        Activate(main_);
        ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == main_; }));
        Activate(keyWindow_);
        ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == keyWindow_; }));
        Activate(viewer_);
        ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == viewer_; }));
        Keys({"ctrl+s"});
        const uint32_t dialog = WaitForDialog();
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == dialog; }));
        x_->RequestClose(viewer_);
        ASSERT_TRUE(Within(5000, [&] { return !x_->Mapped(viewer_); }));
        ASSERT_TRUE(x_->Mapped(dialog));
        if (c.turnedAway) {
            Activate(keyWindow_);
            ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == keyWindow_; }));
            x_->RequestClose(dialog);
        } else {
            ASSERT_EQ(x_->KeyboardFocus(), dialog);
            Keys({"Escape"});
        }
        ASSERT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); }));
        const uint32_t expected = c.turnedAway ? keyWindow_ : main_;
        EXPECT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == expected; }))
            << "the keyboard is on " << x_->KeyboardFocus() << ", not " << expected;
        // A key typed now goes there.
        const int before = x_->KeysGot();
        Keys({"x"});
        if (c.turnedAway)
            EXPECT_TRUE(Within(5000, [&] { return x_->KeysGot() == before + 1; }));
        else {
            // A round trip: the key, typed before, has been delivered by its answer.
            EXPECT_EQ(x_->KeyboardFocus(), main_);
            EXPECT_EQ(x_->KeysGot(), before);
        }
        EXPECT_TRUE(CloseQuorvel());
    }
}

// The window manager's close request of a dialog under its own inner dialog: both stay, and
// the main window's request still ends Quorvel.
TEST_F(WindowManagerOnDisplay, CloseRequestOfADialogUnderItsInnerDialogLeavesBoth)
{
    const struct Case {
        const char *action;
        QByteArray outer, inner;
    } cases[] = {
        {"igp", "IGP Selection Window", "IGP Analysis warning"},
        {"print", "Print", "Printer Properties"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        StartQuorvel();
        Do(c.action);
        const uint32_t inner = WaitForDialog(c.inner);
        const uint32_t outer = ShownDialog(c.outer);
        ASSERT_NE(inner, 0u);
        ASSERT_NE(outer, 0u);
        x_->RequestClose(outer);
        // The request has been served once Quorvel answers a later one of the viewer.
        x_->RequestClose(viewer_);
        ASSERT_TRUE(Within(5000, [&] { return !x_->Mapped(viewer_); }));
        EXPECT_TRUE(x_->Mapped(outer)) << "the dialog went from under its inner dialog";
        EXPECT_TRUE(x_->Mapped(inner));
        EXPECT_TRUE(CloseQuorvel());
    }
}

// Help's box comes while another program has the keyboard: what is typed there, Return and
// Space too, stays there, and the box stays until the user turns to it.
TEST_F(WindowManagerOnDisplay, ABoxThatComesWhileAnotherProgramHasTheKeyboardLeavesItsKeys)
{
    StartQuorvel();
    keyWindow_ = x_->ShowKeyWindow();
    ASSERT_TRUE(Within(5000, [&] { return x_->Mapped(keyWindow_); }));
    Activate(keyWindow_);
    ASSERT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == keyWindow_; }));
    Do("manual");
    const uint32_t box = WaitForDialog();
    ASSERT_NE(box, 0u);
    Type("abcdefghijkl");
    Keys({"Return", "space"});
    EXPECT_TRUE(Within(5000, [&] { return x_->KeysGot() == 14; })) << x_->KeysGot() << " of 14 keys";
    EXPECT_EQ(x_->KeyboardFocus(), keyWindow_);
    EXPECT_TRUE(x_->Mapped(box)) << "the box was dismissed unseen";
    // Turned to, it takes the keyboard.
    Activate(main_);
    EXPECT_TRUE(Within(5000, [&] { return x_->KeyboardFocus() == box; }));
    Keys({"Return"});
    EXPECT_TRUE(Within(5000, [&] { return !x_->Mapped(box); }));
    EXPECT_TRUE(CloseQuorvel());
}

// A box that comes while a run reads its child's output (an error of the viewer, Help's late
// box) holds neither the run nor its output nor the main window's close request.
TEST_F(WindowManagerOnDisplay, ABoxHoldsNoRun)
{
    const struct Case {
        const char *name;
        const char *action;
        bool close; // the main window's close request while the child still works
    } cases[] = {
        {"the viewer's Cannot open file", "gone", false},
        {"Help's could not be opened", "manual", false},
        {"the viewer's Cannot open file, then a close", "gone", true},
    };
    // The child writes one line, waits for the test, then writes 39 more and ends.
    const QString child = InWork("child");
    WriteProgram(child, "#!/bin/sh\necho line 1\nread go < \"$1\"\ni=2\nwhile [ $i -le 40 ]; do echo line $i; "
                        "i=$((i+1)); done\n");
    const QString go = InWork("go");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(go);
        ASSERT_EQ(::mkfifo(QFile::encodeName(go).constData(), 0600), 0);
        StartQuorvel();
        Do(QStringLiteral("run %1 %2").arg(child, go));
        ASSERT_TRUE(Said("running\n"));
        Do(c.action);
        const uint32_t box = WaitForDialog();
        ASSERT_NE(box, 0u);
        if (c.close) {
            EXPECT_TRUE(CloseQuorvel()) << "the close request waits for the box";
            // The child was stopped: nobody reads the pipe any more.
            continue;
        }
        QFile fifo(go);
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("go\n");
        fifo.close();
        EXPECT_TRUE(Said("ran 40\n")) << "the run waits for the box: " << said_.toStdString();
        EXPECT_TRUE(x_->Mapped(box));
        EXPECT_TRUE(CloseQuorvel());
    }
}

} // namespace
