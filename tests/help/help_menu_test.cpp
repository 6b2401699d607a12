// The Help menu: the target each item hands to the desktop's "open" action, where the
// documents are looked for, how far the settings may shape a target, the box that names a
// target the desktop cannot open, and the real opener.
#include "tests/help/HelpFixture.h"
#include "tests/platform_gui/ServeEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <optional>

namespace {

// Pairs a pointer to a TMainFrm action member with its target pattern, so one table serves any
// form instance.
struct Item {
    QAction *TMainFrm::*item;
    // "%DIR%", "%WEB%", "%FTP%" and "%MAIL%" stand for the current directory and the three
    // settings; empty for the About item, which opens nothing.
    const char *target;
};

// One row for each Help menu item, with the About item last.
const Item kItems[] = {
    {&TMainFrm::UserManual1, "%DIR%/Quorvel User Manual.pdf"},
    {&TMainFrm::QuorvelBrochure1, "%DIR%/Quorvel Brochure.pdf"},
    {&TMainFrm::HalcyraforProfessionals1, "http://%WEB%/navigation/halcyra-pro"},
    {&TMainFrm::HalcyraRealTimePerformanceMonitoring1, "http://%WEB%/navigation/halcyra-perfo"},
    {&TMainFrm::GotoTarsel1, "ftp://%FTP%/pub/"},
    {&TMainFrm::Disclaimer1, "%DIR%/Quorvel Disclaimer.pdf"},
    {&TMainFrm::QuorvelOnline1, "http://%WEB%/navigation/quorvel"},
    {&TMainFrm::ContactQuorvelTeam1, "mailto:%MAIL%"},
    {&TMainFrm::MnuAbout, ""},
};

} // namespace

using HelpMenuTest = HelpFixture;

TEST_F(HelpMenuTest, EachItemOpensItsTargetFromTheSettingsOrTheirDefaults)
{
    const struct {
        const char *folder;
        QByteArray settings;
        QString web, ftp, mail;
    } installations[] = {
        {"defaults", QByteArray(), "www.example.com", "192.0.2.10", "quorvel@example.com"},
        {"own settings",
         "MakerWebHost=nav.maker-pages.test\r\nContactAddress=first.last+qv@maker.test\r\n"
         "MessageServerAddress=10.20.30.40\r\n",
         "nav.maker-pages.test", "10.20.30.40", "first.last+qv@maker.test"},
        {"trimmed", "MakerWebHost = 10.0.0.7 \nContactAddress=  team@maker.test\n", "10.0.0.7", "192.0.2.10",
         "team@maker.test"},
    };
    // Each installation gets its own folder. The first has no settings file and expects the
    // defaults. The third shows that spaces around keys and values are dropped and bare \n line
    // ends are read, while the missing server address keeps its default.
    for (const auto &inst : installations) {
        const QString dir = EnterFolder(inst.folder, inst.settings);
        for (const Item &row : kItems) {
            // Applies the member pointer to the form to reach that item's action.
            QAction *item = (*form).*row.item;
            SCOPED_TRACE(inst.folder + (": " + item->objectName().toStdString()));
            QString target = QString::fromUtf8(row.target);
            target.replace("%DIR%", dir).replace("%WEB%", inst.web).replace("%FTP%", inst.ftp).replace("%MAIL%", inst.mail);
            const QStringList opened = Click(item);
            // An empty target marks the About item: it opens nothing and shows the About box
            // modally once.
            if (target.isEmpty()) {
                EXPECT_TRUE(opened.isEmpty());
                ASSERT_EQ(ui.modalForms.size(), 1u);
                EXPECT_EQ(ui.modalForms[0], AboutBox);
            } else {
                EXPECT_EQ(opened, QStringList{target});
                EXPECT_TRUE(ui.modalForms.empty());
            }
        }
    }
    // No message box and no error was raised across all installations and items.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(HelpMenuTest, DocumentsAreSoughtInTheCurrentDirectoryOfTheClickWhetherOrNotTheyExist)
{
    // The window was made in the working folder; the program then moved on.
    const QString later = EnterFolder("later folder");
    // An empty manual is placed in the later folder, while the window was made in the working
    // folder.
    QFile manual(later + "/Quorvel User Manual.pdf");
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    // Document paths are built from the current directory at the time of the click, not the
    // directory where the window was made.
    EXPECT_EQ(Click(form->UserManual1), QStringList{later + "/Quorvel User Manual.pdf"});
    EXPECT_EQ(Click(form->Disclaimer1), QStringList{later + "/Quorvel Disclaimer.pdf"});

    // This folder holds no documents, yet the paths still point into it. Existence is not checked
    // before opening, and the program's own directory is never used.
    const QString elsewhere = EnterFolder("elsewhere");
    for (QAction *item : {form->UserManual1, form->QuorvelBrochure1, form->Disclaimer1}) {
        const QStringList opened = Click(item);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_TRUE(opened[0].startsWith(elsewhere + "/Quorvel ")) << opened[0].toStdString();
        EXPECT_FALSE(opened[0].startsWith(QCoreApplication::applicationDirPath() + "/"));
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

// Each bad value falls back wholly to the default rather than being cut down. The host cases cover
// a path, user info, a port, a fragment, a space, a leading hyphen, an empty label, an empty value
// and quoting. The address cases add query or list characters, encoded characters, missing parts
// and a leading dot. The server cases cover a path, a name, an octet above 255 and a leading zero.
TEST_F(HelpMenuTest, SettingsThatWouldReachBeyondTheHostOrTheAddressGiveTheDefaults)
{
    const struct {
        QByteArray settings;
        QAction *TMainFrm::*item;
        QString target;
    } cases[] = {
        {"MakerWebHost=maker.test/evil?page=", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=user@evil.test", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=maker.test:8080", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=maker.test#", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=maker test", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=-maker.test", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=maker..test", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"MakerWebHost=\"maker.test\\nx\"", &TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {"ContactAddress=team@maker.test?attach=/etc/passwd", &TMainFrm::ContactQuorvelTeam1,
         "mailto:quorvel@example.com"},
        {"ContactAddress=team@maker.test&body=x", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"ContactAddress=team%3Fcc%3Devil@maker.test", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"ContactAddress=team@maker.test,evil@evil.test", &TMainFrm::ContactQuorvelTeam1,
         "mailto:quorvel@example.com"},
        {"ContactAddress=team", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"ContactAddress=@maker.test", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"ContactAddress=a b@maker.test", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"ContactAddress=.team@maker.test", &TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
        {"MessageServerAddress=10.1.2.3/evil", &TMainFrm::GotoTarsel1, "ftp://192.0.2.10/pub/"},
        {"MessageServerAddress=ftp.maker.test", &TMainFrm::GotoTarsel1, "ftp://192.0.2.10/pub/"},
        {"MessageServerAddress=10.1.2.256", &TMainFrm::GotoTarsel1, "ftp://192.0.2.10/pub/"},
        {"MessageServerAddress=010.0.0.1", &TMainFrm::GotoTarsel1, "ftp://192.0.2.10/pub/"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        // Folders are numbered "case 0", "case 1" and so on, and each setting gets a trailing
        // newline so it ends like a file line.
        EnterFolder(QString("case %1").arg(n++), c.settings + "\n");
        EXPECT_EQ(Click((*form).*c.item), QStringList{c.target});
    }
}

// One MessageServerAddress value drives both the FTP link and the first line of the download
// configuration, which ends in CR LF.
TEST_F(HelpMenuTest, ServerAddressSettingChangesTheFtpLinkAndTheDownloadConfigurationAlike)
{
    for (const char *address : {"10.9.8.7", "172.16.0.1"}) {
        EnterFolder(address, QByteArray("MessageServerAddress=") + address + "\n");
        EXPECT_EQ(Click(form->GotoTarsel1), QStringList{QString("ftp://%1/pub/").arg(address)});
        form->WriteDownloadConfig();
        // The relative name resolves against the folder that EnterFolder made current, where
        // WriteDownloadConfig wrote the file.
        QFile config("Tarsel_download.cfg");
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        EXPECT_EQ(config.readLine(), QByteArray(address) + "\r\n");
    }
}

TEST_F(HelpMenuTest, ATargetTheDesktopCannotOpenIsNamedInABoxWithWhatToInstall)
{
    // With openFails set, every open reports failure, so each item must raise exactly one box.
    ui.openFails = true;
    const struct {
        QAction *TMainFrm::*item;
        const char *document; // made in the folder first, or none
        QString opening; // the box's first line
        QString advice;  // in the box after it
    } cases[] = {
        {&TMainFrm::UserManual1, "Quorvel User Manual.pdf",
         "\"Quorvel User Manual.pdf\" could not be opened.",
         "PDF viewer. On Debian 12, for example:\n\n    sudo apt-get install task-xfce-desktop evince"},
        {&TMainFrm::UserManual1, nullptr, "\"Quorvel User Manual.pdf\" could not be opened.",
         "The working folder %DIR% has no such file."},
        {&TMainFrm::QuorvelBrochure1, "Quorvel Brochure.pdf", "\"Quorvel Brochure.pdf\" could not be opened.",
         "evince"},
        {&TMainFrm::Disclaimer1, nullptr, "\"Quorvel Disclaimer.pdf\" could not be opened.",
         "has no such file"},
        {&TMainFrm::HalcyraforProfessionals1, nullptr,
         "http://www.example.com/navigation/halcyra-pro could not be opened.",
         "web browser. On Debian 12, for example:\n\n    sudo apt-get install task-xfce-desktop firefox-esr"},
        {&TMainFrm::HalcyraRealTimePerformanceMonitoring1, nullptr,
         "http://www.example.com/navigation/halcyra-perfo could not be opened.", "firefox-esr"},
        {&TMainFrm::QuorvelOnline1, nullptr, "http://www.example.com/navigation/quorvel could not be opened.",
         "firefox-esr"},
        {&TMainFrm::GotoTarsel1, nullptr, "ftp://192.0.2.10/pub/ could not be opened.", "FTP client"},
        {&TMainFrm::ContactQuorvelTeam1, nullptr, "mailto:quorvel@example.com could not be opened.",
         "mail program. On Debian 12, for example:\n\n"
         "    sudo apt-get install task-xfce-desktop thunderbird"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString dir = EnterFolder(QString("case %1").arg(n++));
        QAction *item = (*form).*c.item;
        SCOPED_TRACE(item->objectName().toStdString() + (c.document ? ", document there" : ""));
        // The first case has the document and the second does not. A present file gets advice to
        // install a viewer; a missing one gets a line naming the working folder.
        if (c.document) {
            QFile document(dir + "/" + c.document);
            ASSERT_TRUE(document.open(QIODevice::WriteOnly));
        }
        ui.messages.clear();
        Click(item);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The first line names the target: documents by their quoted file name only, and web, FTP
        // and mail targets by their full URL.
        const QStringList lines = ui.messages[0].text.split('\n');
        EXPECT_EQ(lines[0], c.opening);
        // %DIR% in the expected advice becomes this case's folder, giving, for example, "The
        // working folder <folder> has no such file."
        EXPECT_TRUE(ui.messages[0].text.contains(QString(c.advice).replace("%DIR%", dir)))
            << ui.messages[0].text.toStdString();
        EXPECT_EQ(ui.messages[0].caption, qv::ApplicationTitle());
        EXPECT_EQ(ui.messages[0].buttons, qv::MessageButtons::Ok);
    }
    // The About item opens nothing, so it raises no box even while opens fail.
    ui.messages.clear();
    Click(form->MnuAbout);
    EXPECT_TRUE(ui.messages.empty());
}

namespace {

// Records every "open" request and passes it on to the program's own opener, so that
// message and error boxes stay recorded while the opener really runs.
struct ForwardingUserInterface : RecordingUserInterface {
    qv::UserInterface &real;
    explicit ForwardingUserInterface(qv::UserInterface &r) : real(r) {}
    // The recording step gets an empty failure handler, so it cannot report a failure itself. The
    // real opener gets the caller's handler, and only its failures raise a box.
    void ShellOpen(const QString &target, const std::function<void()> &onFailure) override
    {
        RecordingUserInterface::ShellOpen(target, {});
        real.ShellOpen(target, onFailure);
    }
};

// Puts PATH back as it was.
struct PathGuard {
    // PATH is captured when the test object is built, before any test rewrites it. The destructor
    // restores it even after a failed assertion.
    QByteArray saved = qgetenv("PATH");
    ~PathGuard() { qputenv("PATH", saved); }
};

} // namespace

// Unlike HelpFixture, this fixture builds the window in the starting directory, and each test
// picks its own current folder.
class RealOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workDir.isValid());
        ASSERT_TRUE(QDir(workDir.path()).mkpath("bin"));
        form = std::make_unique<TMainFrm>(nullptr);
    }
    void TearDown() override
    {
        form.reset();
        QDir::setCurrent(previousDir);
    }
    // An opener in bin that waits a second, then writes its argument count and arguments,
    // one a line, to bin/opened.
    void InstallOpener()
    {
        const QString path = workDir.filePath("bin/xdg-open");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes opened.part and then renames it to opened. WaitForOpened waits only
        // for opened to exist, so it never reads a half-written file.
        f.write("#!/bin/sh\nsleep 1\nlog=\"$(dirname \"$0\")/opened\"\n"
                "printf '%s\\n' \"$#\" \"$@\" > \"$log.part\" && mv \"$log.part\" \"$log\"\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QByteArray WaitForOpened()
    {
        QFile log(workDir.filePath("bin/opened"));
        QElapsedTimer timer;
        timer.start();
        // Polls every 20 ms for up to 20 seconds. If the file never appears, the marker text makes
        // the comparison fail with a readable value.
        while (!log.exists() && timer.elapsed() < 20000)
            QThread::msleep(20);
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("<not opened>");
    }

    QTemporaryDir workDir;
    QString previousDir = QDir::currentPath();
    // qv::UI() is read before scope installs ui, so real is the interface that was already in
    // place, not the forwarder itself.
    ForwardingUserInterface ui{qv::UI()};
    qv::ScopedUserInterface scope{ui};
    std::unique_ptr<TMainFrm> form;
    PathGuard path;
};

TEST_F(RealOpenerTest, OpenerGetsTheTargetAsItsOneArgumentUnreadByAShellAndTheClickReturnsAtOnce)
{
    InstallOpener();
    // The test's bin comes first in PATH, so its opener shadows any installed one, while sleep,
    // printf and mv are still found further along.
    qputenv("PATH", QFile::encodeName(workDir.filePath("bin")) + ":" + path.saved);
    // A folder name that a shell would split, expand and run.
    const QString folder = workDir.filePath("it's \"$(touch pwned)\"; touch pwned2 & `touch pwned3` *");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir::setCurrent(folder));

    // The opener sleeps a second before writing, so finding its output right after the trigger
    // would mean the click waited for it.
    form->UserManual1->trigger();
    // The opener waits a second before it writes: a click that waited for it would find
    // its output already there.
    EXPECT_FALSE(QFile::exists(workDir.filePath("bin/opened")));
    EXPECT_EQ(ui.opened, QStringList{folder + "/Quorvel User Manual.pdf"});
    // The leading "1" shows that the whole path, with its quotes, spaces and backticks, reached
    // the opener as a single argument.
    EXPECT_EQ(WaitForOpened(), "1\n" + QFile::encodeName(folder) + "/Quorvel User Manual.pdf\n");
    // None of the touch commands in the folder name ran, either in that folder or in the working
    // folder.
    for (const char *name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(QFile::exists(folder + "/" + name)) << name;
        EXPECT_FALSE(QFile::exists(workDir.filePath(name))) << name;
    }
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(RealOpenerTest, AMissingOpenerShowsTheBoxBeforeTheClickReturns)
{
    // PATH holds only the empty bin, so no opener can be found. The failure must be reported
    // during the trigger itself, because messages are checked straight after it.
    qputenv("PATH", QFile::encodeName(workDir.filePath("bin")));
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));
    const struct {
        QAction *TMainFrm::*item;
        const char *named;
    } cases[] = {
        {&TMainFrm::UserManual1, "\"Quorvel User Manual.pdf\""},
        {&TMainFrm::QuorvelOnline1, "http://www.example.com/navigation/quorvel"},
        {&TMainFrm::GotoTarsel1, "ftp://192.0.2.10/pub/"},
        {&TMainFrm::ContactQuorvelTeam1, "mailto:quorvel@example.com"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        ui.messages.clear();
        ((*form).*c.item)->trigger();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QString(c.named) + " could not be opened."))
            << ui.messages[0].text.toStdString();
    }
    // All four targets were recorded as open requests before they failed.
    EXPECT_EQ(ui.opened.size(), 4);
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(RealOpenerTest, AnOpenerThatEndsWithAFailureBringsTheBoxWhenItEndsOneThatSucceedsNone)
{
    // Web pages open; mail fails a moment later, as xdg-open does without a mail program.
    QFile f(workDir.filePath("bin/xdg-open"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script appends each target to ended as it exits. Mail targets sleep 0.3 s and exit with
    // status 3; other targets exit with 0.
    f.write("#!/bin/sh\ncase \"$1\" in\n"
            "mailto:*) sleep 0.3; echo \"xdg-open: no method available for opening '$1'\" >&2; status=3 ;;\n"
            "*) status=0 ;;\nesac\n"
            "echo \"$1\" >> \"$(dirname \"$0\")/ended\"\nexit $status\n");
    f.close();
    ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", QFile::encodeName(workDir.filePath("bin")) + ":" + path.saved);
    ASSERT_TRUE(QDir::setCurrent(workDir.path()));

    const auto ended = [this] {
        QFile log(workDir.filePath("bin/ended"));
        if (!log.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    };

    form->QuorvelOnline1->trigger();
    // The web open must end without a box; waiting for its log line first keeps it apart from the
    // mail open.
    ASSERT_TRUE(ServeUntil([&] { return ended().size() == 1; }));
    form->ContactQuorvelTeam1->trigger();
    // The click returned while the opener still ran.
    EXPECT_EQ(ended().size(), 1);
    EXPECT_TRUE(ui.messages.empty());
    // The box arrives only while events are served after the opener has ended with status 3, which
    // the second log line confirms.
    ASSERT_TRUE(ServeUntil([&] { return !ui.messages.empty(); }));
    EXPECT_EQ(ended().size(), 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith("mailto:quorvel@example.com could not be opened."))
        << ui.messages[0].text.toStdString();
    EXPECT_TRUE(ui.errors.isEmpty());
}
