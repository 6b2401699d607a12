// QV_broadcast run as the user runs it: which folders it fills with generated hours (and marks
// as its own), judged by what they hold, the folders it leaves untouched, and writers that
// meet in one folder.
#include "platform/core/Process.h"
#include "standins/broadcast/BroadcastArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kProgram = QStringLiteral(QV_BROADCAST);
const QByteArray kMark = "generated-by-QV_broadcast.txt";
const QByteArray kList = "generated-by-QV_broadcast.lst";
const QByteArray kHour = "PRN120/y2024/d100/h05.ems"; // the first hour every run below writes

void WriteFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below folder with its size, or where it leads for a link, hidden ones included.
QStringList Tree(const QString &folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.append(QDir(folder).relativeFilePath(it.filePath()) + u' ' +
                       (info.isSymLink() ? "-> " + info.symLinkTarget() : QString::number(info.size())));
    }
    entries.sort();
    return entries;
}

class SampleArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(work_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        root_ = QDir::currentPath(); // as the program sees it, links resolved
    }
    void TearDown() override {
        QDir::setCurrent(previous_);
        // Names that are not valid UTF-8 are more than QTemporaryDir can remove.
        std::filesystem::remove_all(QFile::encodeName(work_.path()).toStdString());
    }

    // Runs QV_broadcast in the current folder; returns its output, standard error included.
    QByteArray Run(const QStringList &arguments) {
        qv::ChildProcess program;
        program.Start(kProgram, arguments);
        return Finish(program);
    }
    QByteArray Finish(qv::ChildProcess &program) {
        QByteArray output;
        program.ReadPieces({}, [&](const QByteArray &piece) { output += piece; });
        const qv::ChildEnd end = program.WaitForEnd({});
        exitCode = end.kind == qv::ChildEnd::Kind::Exited ? end.value : -1;
        return output;
    }
    QString Path(const QString &name) const { return root_ + u'/' + name; }

    int exitCode = -1;

  private:
    QTemporaryDir work_;
    QString previous_, root_;
};

const QStringList kFromHour = {"--prn", "120", "--from", "2024", "100", "05"};

// A folder that holds anything QV_broadcast did not write gets nothing: not an hour, not a
// mark, not the first-start files; one line names the folder and what it found there, and the
// exit status is 1. What it holds is judged, not its name: the working folder's archive/ that
// leads to recordings, a marked folder, a part of a folder of recordings are refused alike.
TEST_F(SampleArchive, FolderHoldingWhatItDidNotWriteIsRefusedInOneLineAndNothingIsWritten) {
    const QByteArray recorded = "124 11 03 29 15 00 00 63 ...\r\n";
    const QByteArray hourTail = ", and generated hours are never added to them\n";
    const struct {
        const char *name;
        std::function<void()> make; // fills recordings/ (and more) as the user left them
        const char *argument;       // --archive; none: the default archive/
        QByteArray found;           // what the line says the folder holds
    } cases[] = {
        {"recordings beside other files",
         [&] {
             WriteFile(Path("recordings/PRN124/y2011/d088/h15.ems"), recorded);
             WriteFile(Path("recordings/notes.txt"), "receiver log\r\n");
         },
         "recordings", "hour files that QV_broadcast did not write (such as PRN124/y2011/d088/h15.ems)"},
        {"one empty hour file, the folder named with a final slash",
         [&] { WriteFile(Path("recordings/PRN131/y2025/d046/h12.ems"), ""); }, "recordings/",
         "hour files that QV_broadcast did not write (such as PRN131/y2025/d046/h12.ems)"},
        {"marked recordings, an hour at the very place QV_broadcast writes",
         [&] {
             WriteFile(Path("recordings/" + kHour), recorded);
             WriteFile(Path("recordings/" + kMark), "marked by hand\r\n");
         },
         "recordings", "hour files that QV_broadcast did not write (such as " + kHour + ")"},
        {"the working folder's archive/, a link to recordings",
         [&] {
             WriteFile(Path("recordings/PRN124/y2011/d088/h15.ems"), recorded);
             ASSERT_TRUE(QFile::link(Path("recordings"), Path("archive")));
         },
         nullptr, "hour files that QV_broadcast did not write (such as PRN124/y2011/d088/h15.ems)"},
        {"a recording's hour a link to an absent disk",
         [&] {
             WriteFile(Path("recordings/PRN120/y2024/d100/h06.ems"), recorded);
             ASSERT_TRUE(QDir().mkpath(Path("recordings/PRN120/y2024/d100")));
             ASSERT_TRUE(QFile::link("/nonexistent-disk/PRN120/h05.ems", Path("recordings/" + kHour)));
         },
         "recordings",
         "links that QV_broadcast did not write (such as " + kHour +
             ", which leads to /nonexistent-disk/PRN120/h05.ems)"},
        {"a link to a folder it did not write",
         [&] {
             WriteFile(Path("elsewhere/notes.txt"), "to do\r\n");
             ASSERT_TRUE(QDir().mkpath(Path("recordings")));
             ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("recordings/PRN120")));
         },
         "recordings",
         "links that QV_broadcast did not write (such as PRN120, which leads to " +
             QFile::encodeName(Path("elsewhere")) + ")"},
        {"a subfolder of recordings",
         [&] { WriteFile(Path("recordings/PRN122/y2025/d046/h12.ems"), recorded); }, "recordings/PRN122",
         "hour files out of the layout PRNppp/yYYYY/dDDD/hHH.ems (such as y2025/d046/h12.ems), as a part "
         "of a folder of recordings does"},
        {"an hour layout deeper down",
         [&] { WriteFile(Path("recordings/station 2/PRN124/y2011/d088/h15.ems"), recorded); }, "recordings",
         "hour files out of the layout PRNppp/yYYYY/dDDD/hHH.ems (such as station "
         "2/PRN124/y2011/d088/h15.ems), as a part of a folder of recordings does"},
        {"other files only",
         [&] {
             WriteFile(Path("recordings/notes.txt"), "to do\r\n");
             WriteFile(Path("recordings/PRN120/readme.txt"), "to do\r\n");
         },
         "recordings", "files or folders that QV_broadcast did not write (such as PRN120/readme.txt)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *folder : {"recordings", "elsewhere"})
            QDir(Path(folder)).removeRecursively();
        QFile::remove(Path("archive"));
        c.make();
        const QStringList before = Tree(Path(".")), all = Tree(Path("recordings"));
        // The judgement the download's advice follows agrees, and only looks.
        EXPECT_FALSE(qv::broadcast::WouldFill(c.argument ? c.argument : "archive"));

        QStringList arguments{"--if-stale", "--first-start", "--hours", "1"};
        if (c.argument)
            arguments << "--archive" << c.argument;
        const QByteArray output = Run(arguments + kFromHour);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(output, "QV_broadcast: ERROR: nothing written: the folder " +
                              QFile::encodeName(Path(c.argument ? "recordings" : "archive")) +
                              (QByteArray(c.argument).contains("PRN122") ? "/PRN122" : "") + " holds " +
                              c.found + hourTail);
        EXPECT_EQ(Tree(Path(".")), before);
        EXPECT_EQ(Tree(Path("recordings")), all);
    }
}

// The folders QV_broadcast fills, each leaving it marked and its hours listed: a new folder,
// an empty one, and one whose every entry is its own generated hours, however it came to
// hold them: listed by it (with another seed too), behind a link to a bigger disk, or left
// unmarked and unlisted in the working folder's archive/ by an earlier version (named by
// default or by its full path), or marked without a list. An hour that is there is kept.
TEST_F(SampleArchive, NewEmptyAndOwnHourFoldersAreFilledMarkedAndListed) {
    enum class Before { Nothing, EmptyFolder, Own, OwnOfAnotherSeed, OwnUnmarked, OwnMarkedUnlisted };
    const struct {
        const char *name;
        const char *folder; // as named on the command line
        Before before;
        QStringList arguments; // besides the hour's; "%W%" stands for the working folder
        const char *line;
        const char *linkTo = nullptr; // the folder is a link to this one, which holds the hours
    } cases[] = {
        {"new folder",
         "new/archive",
         Before::Nothing,
         {"--hours", "1", "--archive", "new/archive"},
         "QV_broadcast: 1 hour file written into new/archive (0 already there)\n"},
        {"empty folder",
         "empty",
         Before::EmptyFolder,
         {"--if-stale", "--hours", "1", "--archive", "empty"},
         "QV_broadcast: 1 hour file written into empty (0 already there)\n"},
        {"own hours",
         "sample",
         Before::Own,
         {"--if-stale", "--hours", "2", "--archive", "sample"},
         "QV_broadcast: 1 hour file written into sample (1 already there)\n"},
        {"own hours of another seed, listed",
         "sample",
         Before::OwnOfAnotherSeed,
         {"--if-stale", "--hours", "2", "--archive", "sample"},
         "QV_broadcast: 1 hour file written into sample (1 already there)\n"},
        {"own hours behind a link to a bigger disk",
         "linked",
         Before::Own,
         {"--if-stale", "--hours", "2", "--archive", "linked"},
         "QV_broadcast: 1 hour file written into linked (1 already there)\n",
         "disk/sample"},
        {"working folder's archive of an earlier version, unmarked",
         "archive",
         Before::OwnUnmarked,
         {"--if-stale", "--hours", "2"},
         "QV_broadcast: 1 hour file written into archive (1 already there)\n"},
        {"working folder's archive of an earlier version by its full path",
         "archive",
         Before::OwnUnmarked,
         {"--if-stale", "--hours", "2", "--archive", "%W%/archive"},
         "QV_broadcast: 1 hour file written into %W%/archive (1 already there)\n"},
        {"folder marked by an earlier version, without a list",
         "marked",
         Before::OwnMarkedUnlisted,
         {"--if-stale", "--hours", "2", "--archive", "marked"},
         "QV_broadcast: 1 hour file written into marked (1 already there)\n"},
    };
    const QString working = Path("").chopped(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *folder : {"new", "empty", "sample", "linked", "disk", "archive", "marked"}) {
            QFile::remove(Path(folder));
            QDir(Path(folder)).removeRecursively();
        }
        const QString holder = Path(c.linkTo ? c.linkTo : c.folder), mark = holder + '/' + kMark;
        if (c.linkTo) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(holder).path()));
            ASSERT_TRUE(QFile::link(holder, Path(c.folder)));
        }
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::EmptyFolder:
            ASSERT_TRUE(QDir().mkpath(holder));
            break;
        case Before::Own:
        case Before::OwnOfAnotherSeed:
        case Before::OwnUnmarked:
        case Before::OwnMarkedUnlisted:
            Run(QStringList{"--hours", "1", "--archive", holder} + kFromHour +
                (c.before == Before::OwnOfAnotherSeed ? QStringList{"--seed", "7"} : QStringList{}));
            ASSERT_EQ(exitCode, 0);
            if (c.before == Before::OwnUnmarked) {
                ASSERT_TRUE(QFile::remove(mark));
            }
            if (c.before == Before::OwnUnmarked || c.before == Before::OwnMarkedUnlisted) {
                ASSERT_TRUE(QFile::remove(holder + '/' + kList));
            }
            if (c.before == Before::OwnMarkedUnlisted)
                WriteFile(mark, "marked earlier\r\n");
            break;
        }
        const QByteArray earlier = ReadAll(holder + '/' + kHour);
        struct stat before {};
        ::stat(QFile::encodeName(holder + '/' + kHour).constData(), &before);

        EXPECT_TRUE(qv::broadcast::WouldFill(c.folder)); // the judgement the download's advice follows
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("%W%", working);
        const QByteArray output = Run(arguments + kFromHour);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_EQ(output, QString(c.line).replace("%W%", working).toLocal8Bit());
        if (c.before != Before::Nothing && c.before != Before::EmptyFolder) {
            struct stat after {};
            ::stat(QFile::encodeName(holder + '/' + kHour).constData(), &after);
            EXPECT_EQ(ReadAll(holder + '/' + kHour), earlier);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the hour that was there is written anew";
            EXPECT_GT(QFileInfo(holder + "/PRN120/y2024/d100/h06.ems").size(), 0);
        } else {
            EXPECT_GT(QFileInfo(holder + '/' + kHour).size(), 0);
        }
        EXPECT_EQ(ReadAll(mark),
                  c.before == Before::OwnMarkedUnlisted
                      ? QByteArray("marked earlier\r\n")
                      : QByteArray("The hour files below this folder were written by QV_broadcast: "
                                   "a generated sample broadcast,\r\nnot recorded messages. Keep "
                                   "recordings in a folder of their own.\r\n"));
        QStringList listed;
        for (const QByteArray &line : ReadAll(holder + '/' + kList).split('\n'))
            if (!line.isEmpty())
                listed << line.left(line.indexOf(' '));
        const bool two = c.before != Before::Nothing && c.before != Before::EmptyFolder;
        const QStringList expected =
            two ? QStringList{kHour, "PRN120/y2024/d100/h06.ems"} : QStringList{kHour};
        EXPECT_EQ(listed, expected);
    }
}

// What is judged is the hours' content: a folder it filled takes more hours without its mark
// and list while its hours are what the seed generates, and none once an hour is changed.
TEST_F(SampleArchive, FolderItFilledTakesMoreHoursWhileItsHoursAreItsOwn) {
    const auto hour = [](const char *h) {
        return QStringList{"--if-stale", "--archive", "sample", "--prn",   "120", "--from",
                           "2024",       "100",       h,        "--hours", "1"};
    };
    Run(QStringList{"--hours", "1", "--archive", "sample"} + kFromHour);
    ASSERT_EQ(exitCode, 0);
    Run(hour("06"));
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(QFile::remove(Path("sample/" + kMark)));
    ASSERT_TRUE(QFile::remove(Path("sample/" + kList)));
    Run(hour("07"));
    EXPECT_EQ(exitCode, 0);
    {
        QFile changed(Path("sample/PRN120/y2024/d100/h06.ems"));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        changed.seek(100);
        changed.write("9"); // one message line altered, the size kept
    }
    const QStringList before = Tree(Path("sample"));
    const QByteArray output = Run(hour("08"));
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(output.contains("holds hour files that QV_broadcast did not write (such as "
                                "PRN120/y2024/d100/h06.ems)"))
        << output.toStdString();
    EXPECT_EQ(Tree(Path("sample")), before);
}

// Four writers into one folder at once all succeed, and every hour is whole: what one writer
// alone writes.
TEST_F(SampleArchive, WritersAtOnceIntoOneFolderAllSucceedWithWholeHours) {
    const QStringList hours = {"--prn", "120", "--prn", "122", "--from", "2024", "100", "05", "--hours", "3"};
    Run(QStringList{"--archive", "alone"} + hours);
    ASSERT_EQ(exitCode, 0);
    std::vector<std::unique_ptr<qv::ChildProcess>> writers;
    for (int i = 0; i < 4; ++i) {
        writers.push_back(std::make_unique<qv::ChildProcess>());
        writers.back()->Start(kProgram, QStringList{"--archive", "shared"} + hours);
    }
    for (auto &writer : writers) {
        const QByteArray output = Finish(*writer);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_EQ(output, "QV_broadcast: 6 hour files written into shared (0 already there)\n");
    }
    EXPECT_EQ(Tree(Path("shared")), Tree(Path("alone")));
    for (const QString &hour : Tree(Path("alone")).filter(".ems ")) {
        const QString name = hour.section(u' ', 0, 0);
        EXPECT_EQ(ReadAll(Path("shared/" + name)), ReadAll(Path("alone/" + name))) << name.toStdString();
    }
}

// What a writer that was killed left halfway - its temporaries, or an earlier version's .part
// files - goes with the next run, which fills the folder as if they had never been there.
TEST_F(SampleArchive, TemporariesOfAKilledWriterAreRemovedByTheNextRun) {
    Run(QStringList{"--hours", "1", "--archive", "sample"} + kFromHour);
    ASSERT_EQ(exitCode, 0);
    const QStringList filled = Tree(Path("sample"));
    const QString day = Path("sample/PRN120/y2024/d100/");
    WriteFile(day + ".h06.ems.a1B2c3", "124 24 04 09 06 00 00 02 ...\r\n");
    WriteFile(day + "h06.ems.part", "124 24 04 09 06 00 00 02 ...\r\n");
    WriteFile(Path("sample/.generated-by-QV_broadcast.lst.Zz9yX8"), "PRN120/y2024/d100/h0");

    Run(QStringList{"--if-stale", "--hours", "1", "--archive", "sample"} + kFromHour);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Tree(Path("sample")), filled);
}

// Names that look like a writer's temporaries go only from a folder that holds the mark and
// nothing but its own hours besides, and only in the exact shape its writer leaves: a hidden
// ".hHH.ems." and six letters or digits, or "hHH.ems.part" of earlier versions, beside the
// hours. Anywhere else such a file is one QV_broadcast did not write: a user's backup of a
// recording, a copy tool's hidden file halfway through a copy. The folder is refused and the
// file kept byte for byte.
TEST_F(SampleArchive, TemporaryLookingFilesGoOnlyFromItsMarkedFoldersInTheExactShapeOfItsWriter) {
    const QByteArray content = "122 12 02 15 12 00 00 63 ...\r\n";
    const QByteArray tail = ", and generated hours are never added to them\n";
    const QString day = "PRN120/y2024/d100/";
    const struct {
        const char *name;
        bool marked;       // the folder is one QV_broadcast filled (with kHour)
        const char *file;  // below the folder
        bool removed;      // the folder is then filled, without the file
        bool link = false; // the file is a link to "h05.ems" beside it
    } cases[] = {
        {"a user's backup, in a folder never marked", false, "PRN122/y2025/d046/.h12.ems.backup", false},
        {"an earlier version's part, in a folder never marked", false, "PRN122/y2025/d046/h12.ems.part",
         false},
        {"a copy tool's hidden file halfway, in a folder never marked", false,
         "PRN122/y2025/d046/.h07.ems.Ab12Cd", false},
        {"the list's temporary, in a folder never marked", false, ".generated-by-QV_broadcast.lst.Zz9yX8",
         false},
        {"the mark's temporary, in a folder never marked", false, ".generated-by-QV_broadcast.txt.Zz9yX8",
         false},
        {"its writer's temporary of an hour, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd", true},
        {"an earlier version's part, marked", true, "PRN120/y2024/d100/h07.ems.part", true},
        {"an earlier version's part of the mark, marked", true, "generated-by-QV_broadcast.txt.part", true},
        {"five letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12C", false},
        {"seven letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd7", false},
        {"a sign among the letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab-2Cd", false},
        {"a part kept under another name, marked", true, "PRN120/y2024/d100/h07.ems.part.old", false},
        {"an hour's temporary out of its place, marked", true, "PRN120/.h07.ems.Ab12Cd", false},
        {"an hour's temporary in the root, marked", true, ".h07.ems.Ab12Cd", false},
        {"a temporary of no hour, marked", true, "PRN120/y2024/d100/.h7.ems.Ab12Cd", false},
        {"a temporary's name on a link, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path("folder")).removeRecursively();
        if (c.marked) {
            Run(QStringList{"--hours", "1", "--archive", "folder"} + kFromHour);
            ASSERT_EQ(exitCode, 0);
        }
        const QString file = Path("folder/") + c.file;
        if (c.link) {
            ASSERT_TRUE(QFile::link("h05.ems", file));
        } else {
            WriteFile(file, content);
        }
        const QStringList before = Tree(Path("folder"));
        EXPECT_EQ(qv::broadcast::WouldFill("folder"), c.removed);

        const QByteArray output =
            Run(QStringList{"--if-stale", "--hours", "2", "--archive", "folder"} + kFromHour);
        if (c.removed) {
            EXPECT_EQ(exitCode, 0) << output.toStdString();
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_GT(QFileInfo(Path("folder/" + day + "h06.ems")).size(), 0);
            EXPECT_EQ(ReadAll(Path("folder/") + kMark).left(20), "The hour files below");
            continue;
        }
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(output, "QV_broadcast: ERROR: nothing written: the folder " +
                              QFile::encodeName(Path("folder")) + " holds " +
                              (c.link ? "links" : "files or folders") +
                              " that QV_broadcast did not write (such as " + c.file +
                              (c.link ? ", which leads to h05.ems" : "") + ")" + tail);
        EXPECT_EQ(Tree(Path("folder")), before);
        if (!c.link) {
            EXPECT_EQ(ReadAll(file), content);
        }
    }
}

// Its lines name files and folders as Quorvel's do: a newline or a byte that is not UTF-8
// is shown as \xNN, so that every line stays one line.
TEST_F(SampleArchive, NamesInItsLinesShowControlsAndBytesThatAreNotUtf8Escaped) {
    Run(QStringList{"--hours", "1", "--archive", "new\nfolder"} + kFromHour);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Run(QStringList{"--if-stale", "--hours", "1", "--archive", "new\nfolder"} + kFromHour),
              "QV_broadcast: the archive new\\x0Afolder already holds every hour\n");

    const QByteArray root = QFile::encodeName(Path(""));
    ASSERT_TRUE(QDir().mkpath(Path("rec\nords")));
    const QByteArray stray = root + "rec\nords/notes\xff.txt";
    const int fd = ::open(stray.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "to do\r\n", 7), 7);
    ::close(fd);
    EXPECT_EQ(Run(QStringList{"--archive", "rec\nords"} + kFromHour),
              "QV_broadcast: ERROR: nothing written: the folder " + root +
                  "rec\\x0Aords holds files or folders that QV_broadcast did not write (such as "
                  "notes\\xFF.txt), and generated hours are never added to them\n");
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(::unlink(stray.constData()), 0) << "the file is kept";

    ASSERT_EQ(::symlink("/media/disk\n2/h05.ems", (root + "rec\nords/PRN120").constData()), 0);
    EXPECT_EQ(Run(QStringList{"--archive", "rec\nords"} + kFromHour),
              "QV_broadcast: ERROR: nothing written: the folder " + root +
                  "rec\\x0Aords holds links that QV_broadcast did not write (such as PRN120, which leads to "
                  "/media/disk\\x0A2/h05.ems), and generated hours are never added to them\n");
    EXPECT_EQ(exitCode, 1);
}

// A link that leads nowhere - the folder given, or a folder on the way to it - is a disk or
// folder that is not there: nothing is made where it leads, not even the first-start files,
// and one line names it as such and where it leads, with the status of a refusal (1), upon
// which the run command still starts Quorvel.
TEST_F(SampleArchive, LinkThatLeadsNowhereIsRefusedAsSuchAndNothingIsMade) {
    const QByteArray root = QFile::encodeName(Path(""));
    const QByteArray end = ", which does not exist), and QV_broadcast makes no folder where it leads\n";
    const struct {
        const char *name;
        const char *link; // in the working folder
        const char *target;
        const char *argument; // --archive; none: the default archive/
        QByteArray line;
    } cases[] = {
        {"the default archive/, a link to a disk that is not there", "archive", "/nonexistent-disk/sbas",
         nullptr,
         "the folder " + root + "archive is a link that leads nowhere (to /nonexistent-disk/sbas" + end},
        {"the folder given, a link to a folder that is not there", "gone", "missing/sbas", "gone",
         "the folder " + root + "gone is a link that leads nowhere (to missing/sbas" + end},
        {"the folder given with a final slash", "gone", "missing/sbas", "gone/",
         "the folder " + root + "gone is a link that leads nowhere (to missing/sbas" + end},
        {"a folder behind such a link", "gone", "missing", "gone/sample/2024",
         "the folder " + root + "gone/sample/2024 lies behind the link " + root +
             "gone, which leads nowhere (to missing" + end},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *link : {"archive", "gone"})
            QFile::remove(Path(link));
        ASSERT_EQ(::symlink(c.target, (root + c.link).constData()), 0);
        const QStringList before = Tree(Path("."));
        EXPECT_FALSE(qv::broadcast::WouldFill(c.argument ? c.argument : "archive"));

        QStringList arguments{"--if-stale", "--first-start", "--hours", "1"};
        if (c.argument)
            arguments << "--archive" << c.argument;
        EXPECT_EQ(Run(arguments + kFromHour), "QV_broadcast: ERROR: nothing written: " + c.line);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(Tree(Path(".")), before);
    }
}

} // namespace
