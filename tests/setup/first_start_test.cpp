// The run command's first-start step (QV_broadcast --first-start): the download tool's
// configuration and the period selection written as the program writes them, only where they
// are missing, so that the first window has a GEO PRN and a whole period of the archive.
#include "platform/core/FolderLock.h"
#include "platform/core/StringList.h"
#include "standins/broadcast/FirstStart.h"
#include "tests/shell/ShellFixture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using namespace qv::broadcast;

// The run command's own arguments.
const QStringList kRunCommandArguments = {"--if-stale", "--first-start"};

std::vector<std::string> Args(const QStringList &arguments) {
    std::vector<std::string> out;
    for (const QString &a : arguments)
        out.push_back(a.toStdString());
    return out;
}

struct FirstStart : ShellFixture {
    void Clear() {
        for (const char *name : {"Tarsel_download.cfg", "frmwrk.cnf", "Quorvel.ini"})
            QFile::remove(workDir.filePath(name));
    }
    // Runs the built QV_broadcast in the current folder; returns its standard output and
    // error, and keeps its exit code in exitCode (-1: it did not end normally).
    QByteArray RunBroadcast(const QStringList &arguments) {
        exitCode = -1;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<std::string> texts{QV_BROADCAST};
        for (const QString &a : arguments)
            texts.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, QV_BROADCAST, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        QByteArray output;
        char buffer[4096];
        for (ssize_t n;
             error == 0 && ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));)
            output.append(buffer, n > 0 ? n : 0);
        ::close(fds[0]);
        if (error != 0) {
            ADD_FAILURE() << "QV_broadcast not started: " << std::strerror(error);
            return {};
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return output;
    }
    int exitCode = -1;
};

// The current folder taking no new file while the object lives: its permissions stop
// everyone but root, and a file size limit of 0 bytes (SIGXFSZ ignored, so that a write
// fails instead of ending the process) stops root as well. Children started meanwhile
// inherit the limit.
class NoNewFile {
public:
    NoNewFile() : permissions_(QFile::permissions(".")) {
        QFile::setPermissions(".", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ::getrlimit(RLIMIT_FSIZE, &limit_);
        rlimit none = limit_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~NoNewFile() {
        std::signal(SIGXFSZ, handler_);
        ::setrlimit(RLIMIT_FSIZE, &limit_);
        QFile::setPermissions(".", permissions_);
    }
    NoNewFile(const NoNewFile &) = delete;
    NoNewFile &operator=(const NoNewFile &) = delete;

private:
    QFileDevice::Permissions permissions_;
    rlimit limit_{};
    void (*handler_)(int) = SIG_DFL;
};

// What has a name in the current folder, links not followed: "link to <target>", "folder",
// "file" or "nothing".
std::string Entry(const char *name) {
    struct stat st;
    if (::lstat(name, &st) != 0)
        return "nothing";
    if (S_ISLNK(st.st_mode)) {
        char target[256];
        const ssize_t n = ::readlink(name, target, sizeof target);
        return "link to " + std::string(target, std::size_t(n > 0 ? n : 0));
    }
    return S_ISDIR(st.st_mode) ? "folder" : "file";
}

QByteArray ReadHere(const char *name) {
    QFile f(QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList EntriesHere() {
    return QDir(".").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A small archive and the first start from it, away from the current folder.
QStringList SmallArchiveArguments(const QString &archive) {
    return {"--if-stale", "--from", "2024", "100", "05", "--hours", "1", "--prn", "120",
            "--archive", archive};
}

const Seconds k2024Day123At1327 = HourStart(2024, 123, 13) + 27 * 60;

} // namespace

TEST_F(FirstStart, FilesNameTheConfiguredServerAndTheLastDayOfWholeHoursWritten) {
    const struct {
        const char *name;
        QStringList arguments;
        Seconds now;
        QByteArray settings; // Quorvel.ini; empty: none
        QByteArray config;
        QByteArray period;
    } cases[] = {
        {"run command", kRunCommandArguments, k2024Day123At1327, "", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"configured server", kRunCommandArguments, k2024Day123At1327,
         "[General]\r\nMessageServerAddress = 10.1.2.3 \r\n", "10.1.2.3\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"server that is no address", kRunCommandArguments, k2024Day123At1327,
         "MessageServerAddress=10.1.2.300\n", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"server with a leading zero", kRunCommandArguments, k2024Day123At1327,
         "MessageServerAddress=010.0.0.1\n", "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"},
        {"first hour of a year", kRunCommandArguments, HourStart(2025, 1, 0) + 30 * 60, "",
         "192.0.2.10\r\nPRN120\r\n0\r\n", "1\r\n366\r\n2024\r\n0\r\n366\r\n2024\r\n23\r\n"},
        {"earlier hours without PRN120",
         {"--first-start", "--from", "2024", "100", "05", "--hours", "3", "--prn", "126", "--prn", "124"},
         k2024Day123At1327,
         "",
         "192.0.2.10\r\nPRN126\r\n0\r\n",
         "1\r\n100\r\n2024\r\n5\r\n100\r\n2024\r\n7\r\n"},
        {"no hour ended yet",
         {"--first-start", "--from", "2024", "123", "13", "--hours", "2"},
         k2024Day123At1327,
         "",
         "192.0.2.10\r\nPRN120\r\n0\r\n",
         "1\r\n123\r\n2024\r\n13\r\n123\r\n2024\r\n14\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        if (!c.settings.isEmpty())
            WriteFile("Quorvel.ini", c.settings);
        const ArchiveRequest request = ParseArguments(Args(c.arguments), c.now);
        ASSERT_TRUE(request.firstStart);
        EXPECT_EQ(WriteFirstStartFiles(request, c.now).written,
                  (std::vector<std::string>{"Tarsel_download.cfg", "frmwrk.cnf"}));
        EXPECT_EQ(ReadFile("Tarsel_download.cfg"), c.config);
        EXPECT_EQ(ReadFile("frmwrk.cnf"), c.period);
    }
}

TEST_F(FirstStart, FilesThatAreThereAreNeverReplaced) {
    const QByteArray userConfig = "10.9.8.7\nPRN131\n0\n";
    const QByteArray emptyPeriod = ""; // unreadable for the program, but there
    const struct {
        bool config, period; // present before the step
    } cases[] = {{true, false}, {false, true}, {true, true}};
    const ArchiveRequest request = ParseArguments(Args(kRunCommandArguments), k2024Day123At1327);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "config " << c.config << ", period " << c.period);
        Clear();
        std::vector<std::string> expected;
        if (c.config)
            WriteFile("Tarsel_download.cfg", userConfig);
        else
            expected.push_back("Tarsel_download.cfg");
        if (c.period)
            WriteFile("frmwrk.cnf", emptyPeriod);
        else
            expected.push_back("frmwrk.cnf");
        EXPECT_EQ(WriteFirstStartFiles(request, k2024Day123At1327).written, expected);
        EXPECT_EQ(ReadFile("Tarsel_download.cfg"), c.config ? userConfig : "192.0.2.10\r\nPRN120\r\n0\r\n");
        EXPECT_EQ(ReadFile("frmwrk.cnf"),
                  c.period ? emptyPeriod : QByteArray("1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"));
    }
}

TEST_F(FirstStart, FirstWindowAfterTheRunCommandCanRunAtOnceAndClosesWithoutAnError) {
    const QByteArray output = RunBroadcast(kRunCommandArguments);
    EXPECT_FALSE(output.contains("ERROR")) << output.toStdString();

    // Every hour of the period is in the archive, the last hour ("Last 1 hours") included.
    qv::StringList period;
    period.LoadFromFile(workDir.filePath("frmwrk.cnf"));
    ASSERT_EQ(period.Count(), 7);
    const Seconds from = HourStart(period[2].toInt(), period[1].toInt(), period[3].toInt());
    const Seconds to = HourStart(period[5].toInt(), period[4].toInt(), period[6].toInt());
    EXPECT_EQ(to - from, 23 * 3600);
    for (Seconds hour = from; hour <= to; hour += 3600)
        EXPECT_TRUE(QFile::exists(workDir.filePath(QString::fromStdString("archive/" + HourPath(120, hour)))))
            << HourPath(120, hour);

    TMainFrm &f = Open();
    EXPECT_EQ(f.PRNComboBox->Text(), "PRN120");
    EXPECT_EQ(f.Status->Lines().Count(), 0) << f.Status->Lines().Strings().join('\n').toStdString();
    EXPECT_EQ(Radios(f), "100");
    EXPECT_EQ(f.Nh->Text(), "1");
    EXPECT_EQ(Enabled(f), "1/000000");
    EXPECT_TRUE(f.ValidatePeriod());
    for (qv::ComboBox *box : {f.D0, f.Y0, f.HH0, f.D1, f.Y1, f.HH1})
        EXPECT_FALSE(box->Text().isEmpty());
    const QByteArray written = ReadFile("frmwrk.cnf");
    f.close();
    EXPECT_EQ(f.Status->Lines().Count(), 0) << f.Status->Lines().Strings().join('\n').toStdString();
    EXPECT_EQ(ReadFile("frmwrk.cnf"), written); // the program saves the same bytes

    // A later start keeps what the program wrote meanwhile.
    WriteFile("Tarsel_download.cfg", "192.0.2.10\r\nPRN124\r\n0\r\n");
    const QByteArray again = RunBroadcast(kRunCommandArguments);
    EXPECT_FALSE(again.contains("first start")) << again.toStdString();
    EXPECT_EQ(ReadFile("Tarsel_download.cfg"), "192.0.2.10\r\nPRN124\r\n0\r\n");
    EXPECT_EQ(ReadFile("frmwrk.cnf"), written);
}

// Anything that already has a file's name is left as it is: a link (also one that leads
// nowhere, which stat would take for missing and a write would follow) or a folder. A file
// that cannot be written is reported in a line of its own and does not keep the other
// from being written.
TEST_F(FirstStart, EntriesOfTheNamesAreLeftAloneAndFilesThatCannotBeWrittenAreReported) {
    const ArchiveRequest request = ParseArguments(Args(kRunCommandArguments), k2024Day123At1327);
    const std::map<std::string, QByteArray> content = {
        {"Tarsel_download.cfg", "192.0.2.10\r\nPRN120\r\n0\r\n"},
        {"frmwrk.cnf", "1\r\n122\r\n2024\r\n13\r\n123\r\n2024\r\n12\r\n"}};
    enum class Before { DanglingLink, LinkToAFile, Folder, NoNewFile };
    const struct {
        const char *name;
        const char *entry; // the file name that something has beforehand
        Before before;
        std::vector<std::string> written, failed;
    } cases[] = {
        {"dangling link", "frmwrk.cnf", Before::DanglingLink, {"Tarsel_download.cfg"}, {}},
        {"link to an existing file", "frmwrk.cnf", Before::LinkToAFile, {"Tarsel_download.cfg"}, {}},
        {"dangling link", "Tarsel_download.cfg", Before::DanglingLink, {"frmwrk.cnf"}, {}},
        {"link to an existing file", "Tarsel_download.cfg", Before::LinkToAFile, {"frmwrk.cnf"}, {}},
        {"folder", "frmwrk.cnf", Before::Folder, {"Tarsel_download.cfg"}, {}},
        {"folder that takes no new file", "", Before::NoNewFile, {}, {"Tarsel_download.cfg", "frmwrk.cnf"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.entry);
        const QString folder = workDir.filePath(QString("case %1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir::setCurrent(folder));
        switch (c.before) {
        case Before::DanglingLink:
            ASSERT_EQ(::symlink("gone/target", c.entry), 0);
            break;
        case Before::LinkToAFile:
            WriteFile(QString("case %1/target").arg(n - 1), "the user's\r\n");
            ASSERT_EQ(::symlink("target", c.entry), 0);
            break;
        case Before::Folder:
            ASSERT_TRUE(QDir().mkdir(c.entry));
            break;
        case Before::NoNewFile:
            break;
        }
        const std::string entry = Entry(c.entry);

        FirstStartFiles files;
        if (c.before == Before::NoNewFile) {
            NoNewFile locked;
            files = WriteFirstStartFiles(request, k2024Day123At1327);
        } else {
            files = WriteFirstStartFiles(request, k2024Day123At1327);
        }
        EXPECT_EQ(files.written, c.written);
        for (const std::string &name : c.written)
            EXPECT_EQ(ReadHere(name.c_str()), content.at(name)) << name;
        EXPECT_EQ(Entry(c.entry), entry);
        if (c.before == Before::LinkToAFile) {
            EXPECT_EQ(ReadHere("target"), "the user's\r\n");
        }
        if (c.before == Before::DanglingLink) {
            EXPECT_EQ(Entry("gone"), "nothing");
        }
        ASSERT_EQ(files.failures.size(), c.failed.size());
        for (std::size_t i = 0; i < c.failed.size(); ++i) {
            EXPECT_NE(files.failures[i].find("\"" + c.failed[i] + "\""), std::string::npos)
                << files.failures[i];
            EXPECT_EQ(files.failures[i].find('\n'), std::string::npos) << files.failures[i];
        }
        if (c.before == Before::NoNewFile) {
            EXPECT_EQ(EntriesHere(), QStringList()) << "no temporary file is left";
        }
    }
}

// The run command goes on to the window: QV_broadcast ends with 0 when a link that leads
// nowhere stands as frmwrk.cnf, and when its files cannot be written at all, which it
// reports in one line a file, none of them an "ERROR" line.
TEST_F(FirstStart, RunCommandGoesOnPastALinkOrFilesThatCannotBeWritten) {
    QTemporaryDir archive;
    ASSERT_TRUE(archive.isValid());
    const QStringList arguments = SmallArchiveArguments(archive.path()) << "--first-start";

    ASSERT_EQ(::symlink("gone/frmwrk.cnf", "frmwrk.cnf"), 0);
    QByteArray output = RunBroadcast(arguments);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("QV_broadcast: Tarsel_download.cfg written for the first start\n"))
        << output.toStdString();
    EXPECT_FALSE(output.contains("frmwrk.cnf")) << output.toStdString();
    EXPECT_FALSE(output.contains("ERROR")) << output.toStdString();
    EXPECT_EQ(Entry("frmwrk.cnf"), "link to gone/frmwrk.cnf");

    ASSERT_TRUE(QDir().mkdir("locked"));
    ASSERT_TRUE(QDir::setCurrent("locked"));
    {
        NoNewFile locked;
        output = RunBroadcast(arguments);
    }
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_FALSE(output.contains("ERROR")) << output.toStdString();
    const QList<QByteArray> lines = output.split('\n');
    for (const char *name : {"Tarsel_download.cfg", "frmwrk.cnf"}) {
        const QByteArray quoted = QByteArray("\"") + name + "\"";
        const auto naming = [&](const QByteArray &line) { return line.contains(quoted); };
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), naming), 1) << output.toStdString();
    }
    EXPECT_EQ(EntriesHere(), QStringList());
}

// What a first start that was stopped left halfway in the working folder, a temporary of
// either file that holds a beginning of what a first start writes there (its server, a GEO
// PRN and "0"; the Last mode and two hours of any period), goes with the next, which names
// it. Anything else of such a name is kept: a user's backup, Quorvel's own Period mode,
// another server, lines not ended as it ends them, a link.
TEST_F(FirstStart, TemporariesOfAStoppedFirstStartGoWhenTheyHoldABeginningOfWhatItWrites) {
    const ArchiveRequest request = ParseArguments(Args(kRunCommandArguments), k2024Day123At1327);
    const struct {
        const char *entry;
        QByteArray content; // empty with link: a link to "frmwrk.cnf"
        bool removed;
        bool link = false;
    } cases[] = {
        {".frmwrk.cnf.3QqZSs", "1\r\n100\r\n2024\r\n5\r\n10", true},
        {".frmwrk.cnf.3QqZSs", "1\r\n366\r\n2024\r\n0\r\n366\r\n2024\r\n23\r\n", true},
        {".frmwrk.cnf.3QqZSs", "1\r", true},
        {".frmwrk.cnf.3QqZSs", "", true},
        {".Tarsel_download.cfg.Ab12Cd", "192.0.2.10\r\nPRN1", true},
        {".Tarsel_download.cfg.Ab12Cd", "192.0.2.10\r\nPRN131\r\n0\r\n", true},
        {".frmwrk.cnf.backup", "my period: day 100\r\n", false},
        {".frmwrk.cnf.3QqZSs", "2\r\n100\r\n2024\r\n5\r\n100\r\n2024\r\n6\r\n", false},
        {".frmwrk.cnf.3QqZSs", "1\r\n366\r\n2024\r\n0\r\n366\r\n2024\r\n23\r\n1\r\n", false},
        {".frmwrk.cnf.3QqZSs", "1\r\n367\r\n", false},
        {".frmwrk.cnf.3QqZSs", "1\r\n0100\r\n", false},
        {".frmwrk.cnf.3QqZSs", "1\n100\n2024\n", false},
        {".Tarsel_download.cfg.Ab12Cd", "10.9.8.7\r\nPRN120\r\n0\r\n", false},
        {".Tarsel_download.cfg.Ab12Cd", "192.0.2.10\r\nPRN121\r\n0\r\n", false},
        {"frmwrk.cnf.3QqZSs", "1\r\n", false},
        {".frmwrk.cnf.3QqZSs", {}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.content.toStdString());
        Clear();
        if (c.link) {
            ASSERT_EQ(::symlink("frmwrk.cnf", c.entry), 0);
        } else {
            WriteFile(c.entry, c.content);
        }
        const FirstStartFiles files = WriteFirstStartFiles(request, k2024Day123At1327);
        EXPECT_EQ(files.removed, c.removed ? std::vector<std::string>{c.entry} : std::vector<std::string>{});
        EXPECT_EQ(files.written, (std::vector<std::string>{"Tarsel_download.cfg", "frmwrk.cnf"}));
        if (c.removed) {
            EXPECT_EQ(Entry(c.entry), "nothing");
        } else if (c.link) {
            EXPECT_EQ(Entry(c.entry), "link to frmwrk.cnf");
        } else {
            EXPECT_EQ(ReadHere(c.entry), c.content);
        }
        ::unlink(c.entry);
    }

    // Through the run command, which names what it removed.
    Clear();
    WriteFile(".frmwrk.cnf.3QqZSs", "1\r\n122\r\n20");
    const QByteArray output = RunBroadcast(SmallArchiveArguments("archive") << "--first-start");
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("\nQV_broadcast: removed .frmwrk.cnf.3QqZSs, left halfway by a first start that "
                                "was stopped\nQV_broadcast: Tarsel_download.cfg written for the first start\n"))
        << output.toStdString();
    EXPECT_EQ(Entry(".frmwrk.cnf.3QqZSs"), "nothing");
}

// While Quorvel, or another first start, holds the working folder, its writes there are its
// own: a first start writes and removes nothing, and says so.
TEST_F(FirstStart, NothingIsWrittenOrRemovedWhileTheWorkingFolderIsHeld) {
    Clear();
    WriteFile(".frmwrk.cnf.3QqZSs", "1\r\n122\r\n20");
    qv::FolderLock held;
    ASSERT_EQ(held.Take(QStringLiteral(".")), qv::FolderLock::Result::Taken);
    const FirstStartFiles files =
        WriteFirstStartFiles(ParseArguments(Args(kRunCommandArguments), k2024Day123At1327), k2024Day123At1327);
    EXPECT_TRUE(files.busy);
    EXPECT_TRUE(files.removed.empty());
    EXPECT_TRUE(files.written.empty());
    EXPECT_EQ(EntriesHere(), QStringList{".frmwrk.cnf.3QqZSs"});

    const QByteArray output = RunBroadcast(SmallArchiveArguments("archive") << "--first-start");
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.endsWith("QV_broadcast: Quorvel or another first start is at work in this folder; the "
                                "first-start files are left to it\n"))
        << output.toStdString();
    EXPECT_EQ(Entry("frmwrk.cnf"), "nothing");
    EXPECT_EQ(Entry(".frmwrk.cnf.3QqZSs"), "file");
}
