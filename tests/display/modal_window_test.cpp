// Quorvel on a real X server, driven from outside as a user drives it: while one of its modal
// windows shows, that window takes every key and click meant for it (its own lists too), no
// menu of another Quorvel window opens, the display's pointer and keyboard are never left
// held, and the main window's close request still ends Quorvel.
#include "XClient.h"
#include "tests/runner/ProcessState.h"
#include "XServer.h"
#include "tests/Within.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/types.h>

namespace {

const QString kDriver = QStringLiteral(QV_DISPLAY_DRIVER);

class ModalWindowOnDisplay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (XServer::Installed(XServer::NoWindowManager))
            server_ = std::make_unique<XServer>(XServer::NoWindowManager);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override
    {
        if (!server_)
            GTEST_SKIP() << "Xvfb is not installed: these checks need a real X server "
                            "(scripts/install-deps.sh --tests installs it)";
        ASSERT_FALSE(server_->Display().isEmpty()) << "Xvfb did not start: "
                                                   << server_->ServerErrors().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            << "xdotool is not installed (scripts/install-deps.sh --tests installs it)";
        x_ = std::make_unique<XClient>(server_->Display());
        ASSERT_TRUE(x_->Connected());
        ASSERT_TRUE(work_.isValid());
    }
    void TearDown() override
    {
        if (quorvel_.state() != QProcess::NotRunning) {
            quorvel_.kill();
            quorvel_.waitForFinished(5000);
        }
    }

    // Quorvel in the working folder, its main window and the viewer (with a graph) on show.
    void StartQuorvel()
    {
        // One that a failed case left running goes first.
        if (quorvel_.state() != QProcess::NotRunning) {
            quorvel_.kill();
            quorvel_.waitForFinished(5000);
        }
        main_ = viewer_ = 0;
        quorvel_.setWorkingDirectory(work_.path());
        quorvel_.setProcessEnvironment(server_->Environment());
        quorvel_.start(kDriver, {});
        ASSERT_TRUE(quorvel_.waitForStarted(10000));
        QByteArray said;
        Within(20000, [&] {
            quorvel_.waitForReadyRead(100);
            said += quorvel_.readAllStandardOutput();
            return said.count('\n') >= 2 || quorvel_.state() == QProcess::NotRunning;
        });
        DriverWindows(said, main_, viewer_);
        ASSERT_TRUE(main_ && viewer_) << said.toStdString() << quorvel_.readAllStandardError().toStdString();
        ASSERT_TRUE(Within(10000, [&] { return x_->Mapped(main_) && x_->Mapped(viewer_); }));
    }

    // One of the driver's actions: about, option or invalid.
    void Do(const char *action)
    {
        quorvel_.write(QByteArray(action) + '\n');
        ASSERT_TRUE(quorvel_.waitForBytesWritten(5000));
    }

    // Keys and focus as a user gives them.
    void Xdotool(const QStringList &arguments) { server_->Xdotool(arguments); }
    void Focus(uint32_t window) { Xdotool({"windowfocus", QString::number(window)}); }
    void Keys(const QString &keys) { Xdotool({"key", "--delay", "60", keys}); }
    void Type(const QString &text) { Xdotool({"type", "--delay", "60", text}); }

    // A window of Quorvel's own on show that is neither the main window nor the viewer: the
    // modal window; 0 when there is none.
    uint32_t ShownDialog()
    {
        for (const XClient::Window &w : x_->TopLevels())
            if (w.mapped && !w.overrideRedirect && w.id != main_ && w.id != viewer_)
                return w.id;
        return 0;
    }
    uint32_t WaitForDialog()
    {
        uint32_t dialog = 0;
        Within(10000, [&] { return (dialog = ShownDialog()) != 0; });
        return dialog;
    }
    // The modal window once it has the keyboard focus, as it has before it is drawn. Mapped,
    // it is not yet on screen: keys typed then go to the window that had the focus (here
    // one the modal window holds back); 0 when none comes.
    uint32_t WaitForKeys()
    {
        uint32_t dialog = 0;
        Within(10000, [&] { return (dialog = ShownDialog()) != 0 && x_->InputFocus() == dialog; });
        return dialog && x_->InputFocus() == dialog ? dialog : 0;
    }

    // Quorvel stopped (SIGSTOP), all its threads: what the display sends it waits in its
    // connection until ReleaseQuorvel. True once the stop has taken effect.
    bool HoldQuorvel()
    {
        const pid_t pid = pid_t(quorvel_.processId());
        if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
            return false;
        return Within(5000, [&] { return ProcessState(pid) == 'T'; });
    }
    bool ReleaseQuorvel()
    {
        const pid_t pid = pid_t(quorvel_.processId());
        return pid > 0 && ::kill(pid, SIGCONT) == 0;
    }

    // A menu, a list or a tip on show.
    bool PopupShown()
    {
        for (const XClient::Window &w : x_->TopLevels())
            if (w.mapped && w.overrideRedirect)
                return true;
        return false;
    }
    // Whether another program could now take the pointer and the keyboard.
    void ExpectInputFree()
    {
        EXPECT_FALSE(x_->PointerHeldElsewhere()) << "the pointer is held";
        EXPECT_FALSE(x_->KeyboardHeldElsewhere()) << "the keyboard is held";
    }

    // Ends Quorvel with its main window's close request; true when it ended by itself.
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
    uint32_t main_ = 0, viewer_ = 0;
};

// The viewer's Save as used again and again: every key typed into its name field once it
// has the keyboard reaches the field, whatever the dialog does meanwhile. At a user's pace the
// first letter of a name in the folder brings up the field's completion list and a later one
// takes it away; typed ahead, the keys wait while Quorvel is held stopped at one moment (the
// dialog just given the keyboard, the list up, the list gone), and the list comes and goes
// while they are served.
TEST_F(ModalWindowOnDisplay, SaveAsTakesEveryKeyOfTheNameWhileItsCompletionListComesAndGoes)
{
    StartQuorvel();
    Focus(viewer_);
    Keys("ctrl+s");
    uint32_t dialog = WaitForKeys();
    ASSERT_NE(dialog, 0u);
    Type("graph");
    Keys("Return");
    ASSERT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); }));
    ASSERT_TRUE(Within(5000, [&] { return QFile::exists(InWork("graph.jpg")); }));

    enum Moment { AtAUsersPace, AsTheDialogTakesTheKeyboard, WithTheListUp, WithTheListGone };
    const struct Case {
        const char *name;
        Moment moment;
        const char *file; // the name typed, and the file written
    } cases[] = {
        {"at a user's pace", AtAUsersPace, "graph2"},
        {"typed ahead as the dialog takes the keyboard", AsTheDialogTakesTheKeyboard, "graph3"},
        // Typed into the list, which holds the keyboard; the list goes before Return is served.
        {"typed ahead with the list up", WithTheListUp, "graph4"},
        // The first letter brings the list up again with the rest of the keys still waiting.
        {"typed ahead with the list gone", WithTheListGone, "graph5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.file);
        Focus(viewer_);
        Keys("ctrl+s");
        dialog = WaitForKeys();
        ASSERT_NE(dialog, 0u);
        if (c.moment == AtAUsersPace) {
            Type(name.left(1));
            EXPECT_TRUE(Within(3000, [&] { return PopupShown(); })) << "no completion list for g";
            // No name of the folder starts so: the list goes.
            Type(name.mid(1));
            EXPECT_TRUE(Within(3000, [&] { return !PopupShown(); })) << "the completion list stays";
            ExpectInputFree();
            Keys("Return");
        } else {
            QString typed = name;
            if (c.moment != AsTheDialogTakesTheKeyboard) {
                Type(name.left(1));
                ASSERT_TRUE(Within(3000, [&] { return PopupShown(); })) << "no completion list for g";
                typed = name.mid(1);
            }
            if (c.moment == WithTheListGone) {
                Keys("BackSpace");
                ASSERT_TRUE(Within(3000, [&] { return !PopupShown(); })) << "the completion list stays";
                typed = name;
            }
            ASSERT_TRUE(HoldQuorvel());
            Type(typed);
            Keys("Return");
            ASSERT_TRUE(ReleaseQuorvel());
        }
        EXPECT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); })) << "Save as stays open";
        EXPECT_TRUE(Within(5000, [&] { return QFile::exists(InWork(name + ".jpg")); }))
            << "written: " << QDir(work_.path()).entryList(QDir::Files).join(u' ').toStdString();
        EXPECT_FALSE(PopupShown());
        ExpectInputFree();
    }
    EXPECT_TRUE(CloseQuorvel());
}

// A menu key in a window under a modal window: no menu opens, the modal window still takes
// Escape, and afterwards nothing holds the display's input.
TEST_F(ModalWindowOnDisplay, AMenuKeyInAWindowUnderAModalWindowOpensNoMenu)
{
    const struct Case {
        const char *name;
        const char *action; // what brings up the modal window
        bool inMain;        // the key goes to the main window, else to the viewer
        const char *key;
    } cases[] = {
        // Without a window manager, focusing the main window stands in for a click on its title bar.
        {"About, the main window clicked, Alt+A", "about", true, "alt+a"},
        {"the run's option dialog, Alt+V in the viewer", "option", false, "alt+v"},
        {"the Invalid parameters box, Alt+V in the viewer", "invalid", false, "alt+v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartQuorvel();
        Do(c.action);
        const uint32_t dialog = WaitForDialog();
        ASSERT_NE(dialog, 0u);
        Focus(c.inMain ? main_ : viewer_);
        Keys(c.key);
        EXPECT_FALSE(Within(1000, [&] { return PopupShown(); })) << "a menu came up";
        ExpectInputFree();
        Focus(dialog);
        Keys("Escape");
        EXPECT_TRUE(Within(5000, [&] { return !x_->Mapped(dialog); })) << "the modal window stays";
        ExpectInputFree();
        EXPECT_TRUE(CloseQuorvel());
    }
}

// The close request of a window under a modal window, as a window manager sends it for a
// click on its close box: the main window's ends Quorvel, the viewer's hides the viewer.
TEST_F(ModalWindowOnDisplay, CloseRequestOfAWindowUnderAModalWindowIsCarriedOut)
{
    const struct Case {
        const char *name;
        const char *action;
    } cases[] = {
        {"About", "about"},
        {"the run's option dialog", "option"},
        {"the Invalid parameters box", "invalid"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartQuorvel();
        Do(c.action);
        const uint32_t dialog = WaitForDialog();
        ASSERT_NE(dialog, 0u);
        x_->RequestClose(viewer_);
        EXPECT_TRUE(Within(5000, [&] { return !x_->Mapped(viewer_); })) << "the viewer stays";
        EXPECT_TRUE(x_->Mapped(dialog));
        EXPECT_TRUE(CloseQuorvel()) << "Quorvel goes on";
    }
}

} // namespace
