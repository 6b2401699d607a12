// QV_broadcast run as the user runs it: which folders it fills with generated hours (and marks
// as its own), judged by what they hold, the folders it leaves untouched, and writers that
// meet in one folder.
#include "platform/core/Process.h"
#include "standins/broadcast/BroadcastArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    void ExpectRefusedWithNothingWritten(const char *archive, const QByteArray &line);

    int exitCode = -1;

  private:
    QTemporaryDir work_;
    QString previous_, root_;
};

const QStringList kFromHour = {"--prn", "120", "--from", "2024", "100", "05"};

// A first start's fill of archive (none: the default archive/) is refused: the download's
// advice agrees beforehand, and the run writes the one line given after its ERROR: prefix,
// ends with status 1 and changes nothing in the working folder.
void SampleArchive::ExpectRefusedWithNothingWritten(const char *archive, const QByteArray &line) {
    const QStringList before = Tree(Path("."));
    EXPECT_FALSE(qv::broadcast::WouldFill(archive ? archive : "archive"));

    QStringList arguments{"--if-stale", "--first-start", "--hours", "1"};
    if (archive)
        arguments << "--archive" << archive;
    EXPECT_EQ(Run(arguments + kFromHour), "QV_broadcast: ERROR: nothing written: " + line);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(Tree(Path(".")), before);
}

const QByteArray kLeftHalfway = ", left halfway by a QV_broadcast that was stopped\n";

// What the seed 1 generates at an hour's place ("PRN120/y2024/d100/h07.ems").
std::string Generated(const std::string &hour) {
    return qv::broadcast::GeoBroadcast(std::stoi(hour.substr(3, 3)), 1)
        .HourText(qv::broadcast::HourStart(std::stoi(hour.substr(8, 4)), std::stoi(hour.substr(14, 3)),
                                           std::stoi(hour.substr(19, 2))));
}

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
// files - goes with the next run, which fills the folder as if they had never been there and
// names each file it removed.
TEST_F(SampleArchive, TemporariesOfAKilledWriterAreRemovedByTheNextRun) {
    Run(QStringList{"--hours", "1", "--archive", "sample"} + kFromHour);
    ASSERT_EQ(exitCode, 0);
    const QStringList filled = Tree(Path("sample"));
    const QString day = Path("sample/PRN120/y2024/d100/");
    const QByteArray h06 = QByteArray::fromStdString(Generated("PRN120/y2024/d100/h06.ems"));
    WriteFile(day + ".h06.ems.a1B2c3", h06.left(4000));
    WriteFile(day + "h06.ems.part", h06.left(31));
    WriteFile(Path("sample/.generated-by-QV_broadcast.lst.Zz9yX8"), "PRN120/y2024/d100/h0");

    const QByteArray output = Run(QStringList{"--if-stale", "--hours", "1", "--archive", "sample"} + kFromHour);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, "QV_broadcast: removed sample/.generated-by-QV_broadcast.lst.Zz9yX8" + kLeftHalfway +
                          "QV_broadcast: removed sample/PRN120/y2024/d100/.h06.ems.a1B2c3" + kLeftHalfway +
                          "QV_broadcast: removed sample/PRN120/y2024/d100/h06.ems.part" + kLeftHalfway +
                          "QV_broadcast: the archive sample already holds every hour\n");
    EXPECT_EQ(Tree(Path("sample")), filled);
}

// Names that look like a writer's temporaries go only from a folder that holds the mark and
// nothing but its own hours besides, only in the exact shape its writer leaves (a hidden
// ".hHH.ems." and six letters or digits, or "hHH.ems.part" of earlier versions, beside the
// hours; the list's and the mark's in the folder itself), and only while they hold a
// beginning of what that writer writes at the name: the hour the seed generates there, the
// mark, the list of the folder's hours. In a folder without the mark only the mark's own
// goes, by the same test: a first fill stopped while it put its mark in place, leaving the
// empty folders it made. Each removal is named in a line. Any other such file is one
// QV_broadcast did not write - a user's backup of a recording or of the list, a copy tool's
// hidden file halfway through a copy: the folder is refused and the file kept byte for byte.
TEST_F(SampleArchive, TemporaryLookingFilesGoOnlyWhenTheyAreABeginningOfWhatItsWriterWritesThere) {
    const QByteArray recorded = "122 12 02 15 12 00 00 63 ...\r\n";
    const QByteArray tail = ", and generated hours are never added to them\n";
    const QByteArray mark = "The hour files below this folder were written by QV_broadcast: a generated sample "
                            "broadcast,\r\nnot recorded messages. Keep recordings in a folder of their own.\r\n";
    const QByteArray h05 = QByteArray::fromStdString(Generated(kHour.toStdString())),
                     h07 = QByteArray::fromStdString(Generated("PRN120/y2024/d100/h07.ems"));
    const QString day = "PRN120/y2024/d100/";
    // Stand for the marked folder's list as it was written, and its first 30 bytes.
    const QByteArray theList = "<the list>", listBeginning = "<the list's beginning>",
                     listThenDigits = "<the list's first hour and checksum, then 100000 digits>";
    const struct {
        const char *name;
        bool marked;       // the folder is one QV_broadcast filled (with kHour)
        const char *file;  // below the folder
        QByteArray content;
        bool removed;      // the folder is then filled, without the file
        bool link = false; // the file is a link to "h05.ems" beside it
        bool emptyFolders = false; // the layout's folders of the first hour are there, empty
    } cases[] = {
        {"a user's backup, in a folder never marked", false, "PRN122/y2025/d046/.h12.ems.backup", recorded,
         false},
        {"an earlier version's part, in a folder never marked", false, "PRN122/y2025/d046/h12.ems.part",
         recorded, false},
        {"a copy tool's hidden file halfway, in a folder never marked", false,
         "PRN122/y2025/d046/.h07.ems.Ab12Cd", recorded, false},
        {"a copy halfway of a generated hour, in a folder never marked", false,
         "PRN120/y2024/d100/.h07.ems.Ab12Cd", h07.left(500), false},
        {"the list's temporary, in a folder never marked", false, ".generated-by-QV_broadcast.lst.Zz9yX8",
         recorded, false},
        {"the mark's temporary, in a folder never marked", false, ".generated-by-QV_broadcast.txt.Zz9yX8",
         recorded, false},
        {"a first fill stopped as it put its mark in place", false, ".generated-by-QV_broadcast.txt.v44j08",
         mark.left(40), true, false, true},
        {"a first fill stopped with its mark whole, not yet in place", false,
         ".generated-by-QV_broadcast.txt.v44j08", mark, true, false, true},
        {"an earlier version's first fill stopped likewise", false, "generated-by-QV_broadcast.txt.part", mark,
         true},
        {"a mark's temporary holding more than the mark", false, ".generated-by-QV_broadcast.txt.v44j08",
         mark + "x", false, false, true},
        {"its writer's temporary of an hour, a beginning", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd",
         h07.left(3000), true},
        {"its writer's temporary of an hour, whole", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd", h07, true},
        {"its writer's temporary of an hour, empty", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd", "", true},
        {"an earlier version's part of an hour, a beginning", true, "PRN120/y2024/d100/h07.ems.part",
         h07.left(31), true},
        {"an earlier version's part of the mark, a beginning", true, "generated-by-QV_broadcast.txt.part",
         mark.left(12), true},
        {"the list's temporary, a beginning", true, ".generated-by-QV_broadcast.lst.Zz9yX8", listBeginning,
         true},
        {"the list's temporary, whole", true, ".generated-by-QV_broadcast.lst.Zz9yX8", theList, true},
        {"a user's backup of a recorded hour, marked", true, "PRN120/y2024/d100/.h05.ems.backup", recorded,
         false},
        {"a backup of an hour, named as another's temporary, marked", true, "PRN120/y2024/d100/.h07.ems.backup",
         h05.left(100), false},
        {"an earlier version's part holding a recorded line, marked", true, "PRN120/y2024/d100/h06.ems.part",
         recorded, false},
        {"a hour's temporary longer than the hour, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd",
         h07 + recorded, false},
        {"the list's first hour and checksum, then a run of digits, marked", true,
         ".generated-by-QV_broadcast.lst.Zz9yX8", listThenDigits, false},
        {"a user's notes as the list's temporary, marked", true, ".generated-by-QV_broadcast.lst.backup",
         "my notes\r\n", false},
        {"a list of other hours as the list's temporary, marked", true, ".generated-by-QV_broadcast.lst.backup",
         "PRN120/y2024/d100/h06.ems 4 0123456789abcdef 0 0\r\n", false},
        {"an earlier version's part of the mark holding other text, marked", true,
         "generated-by-QV_broadcast.txt.part", "marked by hand\r\n", false},
        {"five letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12C", h07.left(30), false},
        {"seven letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd7", h07.left(30), false},
        {"a sign among the letters, marked", true, "PRN120/y2024/d100/.h07.ems.Ab-2Cd", h07.left(30), false},
        {"a part kept under another name, marked", true, "PRN120/y2024/d100/h07.ems.part.old", h07.left(30),
         false},
        {"an hour's temporary out of its place, marked", true, "PRN120/.h07.ems.Ab12Cd", recorded, false},
        {"an hour's temporary in the root, marked", true, ".h07.ems.Ab12Cd", recorded, false},
        {"a temporary of no hour, marked", true, "PRN120/y2024/d100/.h7.ems.Ab12Cd", recorded, false},
        {"a temporary's name on a link, marked", true, "PRN120/y2024/d100/.h07.ems.Ab12Cd", {}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path("folder")).removeRecursively();
        if (c.marked) {
            Run(QStringList{"--hours", "1", "--archive", "folder"} + kFromHour);
            ASSERT_EQ(exitCode, 0);
        }
        if (c.emptyFolders) {
            ASSERT_TRUE(QDir().mkpath(Path("folder/") + day));
        }
        const QString file = Path("folder/") + c.file;
        const QByteArray list = ReadAll(Path("folder/") + kList);
        const QList<QByteArray> first = list.left(list.indexOf('\r')).split(' ');
        const QByteArray content =
            c.content == theList          ? list
            : c.content == listBeginning  ? list.left(30)
            : c.content == listThenDigits ? first.mid(0, 3).join(' ') + ' ' + QByteArray(100000, '1')
                                          : c.content;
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
            EXPECT_EQ(output, "QV_broadcast: removed folder/" + QByteArray(c.file) + kLeftHalfway +
                                  (c.marked ? "QV_broadcast: 1 hour file written into folder (1 already there)\n"
                                            : "QV_broadcast: 2 hour files written into folder (0 already there)\n"));
            EXPECT_FALSE(QFileInfo::exists(file));
            EXPECT_EQ(ReadAll(Path("folder/" + day + "h06.ems")),
                      QByteArray::fromStdString(Generated("PRN120/y2024/d100/h06.ems")));
            EXPECT_EQ(ReadAll(Path("folder/") + kMark), mark);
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

// The run command after a first fill that was stopped as it put its mark in place (the mark's
// temporary, and the empty folders of the first hour, left): the folder is new, its hours
// and the first-start files are written, and the temporary is named as removed.
TEST_F(SampleArchive, RunCommandFillsTheArchiveOfAFirstFillStoppedAsItMarkedIt) {
    ASSERT_TRUE(QDir().mkpath(Path("archive/PRN120/y2024/d100")));
    WriteFile(Path("archive/.generated-by-QV_broadcast.txt.v44j08"), "The hour files below this folder");
    EXPECT_TRUE(qv::broadcast::WouldFill("archive"));

    const QByteArray output = Run(QStringList{"--if-stale", "--first-start", "--hours", "1"} + kFromHour);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_TRUE(output.startsWith("QV_broadcast: removed archive/.generated-by-QV_broadcast.txt.v44j08" +
                                  kLeftHalfway + "QV_broadcast: 1 hour file written into archive (0 already there)\n"
                                                 "QV_broadcast: Tarsel_download.cfg written for the first start\n"))
        << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("archive/.generated-by-QV_broadcast.txt.v44j08")));
    EXPECT_EQ(ReadAll(Path("archive/" + kHour)), QByteArray::fromStdString(Generated(kHour.toStdString())));
    EXPECT_TRUE(QFileInfo::exists(Path("frmwrk.cnf")));
}

// The run command killed at each of its renames - the mark, the hour, the list, then the two
// first-start files, each written whole beside its name and not yet in place - leaves one
// hidden temporary; the next run command removes it, names it, and ends as one that was never
// stopped: status 0, the hour and both first-start files in place, no temporary left.
TEST_F(SampleArchive, RunCommandKilledAtAnyRenameIsFollowedByOneThatFillsAndClearsWhatItLeft) {
    const QStringList arguments = QStringList{"--if-stale", "--first-start", "--hours", "1"} + kFromHour;
    const QString files[] = {"archive/" + kMark, "archive/" + kHour, "archive/" + kList, "Tarsel_download.cfg",
                             "frmwrk.cnf"};
    for (int rename = 1; rename <= 5; ++rename) {
        SCOPED_TRACE(files[rename - 1].toStdString());
        for (const char *name : {"Tarsel_download.cfg", "frmwrk.cnf"})
            QFile::remove(Path(name));
        QDir(Path("archive")).removeRecursively();
        qputenv("LD_PRELOAD", STOP_AT_RENAME);
        qputenv("QV_STOP_AT_RENAME", QByteArray::number(rename));
        Run(arguments);
        qunsetenv("LD_PRELOAD");
        qunsetenv("QV_STOP_AT_RENAME");
        EXPECT_EQ(exitCode, -1) << "killed";
        const QStringList left = Tree(Path(".")).filter(QRegularExpression("(^|/)\\.[^/]*\\.[A-Za-z0-9]{6} "));
        ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
        const QString temporary = left[0].section(u' ', 0, 0);
        EXPECT_TRUE(temporary.endsWith(files[rename - 1].section(u'/', -1) + "." + temporary.right(6)))
            << temporary.toStdString();

        const QByteArray output = Run(arguments);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_TRUE(output.contains("QV_broadcast: removed " + temporary.toUtf8() + ", left halfway by a " +
                                    (rename <= 3 ? "QV_broadcast" : "first start") + " that was stopped\n"))
            << output.toStdString();
        EXPECT_EQ(output.count("removed"), 1) << output.toStdString();
        EXPECT_EQ(ReadAll(Path("archive/" + kHour)), QByteArray::fromStdString(Generated(kHour.toStdString())));
        for (const QString &file : files)
            EXPECT_TRUE(QFileInfo(Path(file)).size() > 0) << file.toStdString();
        EXPECT_EQ(Tree(Path(".")).filter(QRegularExpression("(^|/)\\.[^/]*\\.[A-Za-z0-9]{6} ")), QStringList());
    }
}

// What is no folder - a file given as the archive, or lying where archive/ should be, a link
// to a file, a file on the way to the folder - is refused as a folder it did not write is:
// one line that names it, exit status 1 (upon which the run command starts Quorvel), and
// nothing written, not even the first-start files.
TEST_F(SampleArchive, FileWhereTheArchiveShouldBeIsRefusedInOneLine) {
    const QByteArray root = QFile::encodeName(Path(""));
    const QByteArray end = ", which is a file, not a folder, and generated hours are never added to it\n";
    const struct {
        const char *name;
        const char *file;     // made in the working folder
        const char *link;     // a link to it, when any
        const char *argument; // --archive; none: the default archive/
        QByteArray line;
    } cases[] = {
        {"a file given as the archive", "notes.txt", nullptr, "notes.txt",
         root + "notes.txt is a file, not a folder, and generated hours are never added to it\n"},
        {"a file where archive/ should be", "archive", nullptr, nullptr,
         root + "archive is a file, not a folder, and generated hours are never added to it\n"},
        {"a link to a file where archive/ should be", "notes.txt", "archive", nullptr,
         root + "archive is a file, not a folder, and generated hours are never added to it\n"},
        {"a folder below a file", "notes.txt", nullptr, "notes.txt/2024/",
         "the folder " + root + "notes.txt/2024 lies below " + root + "notes.txt" + end},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *name : {"archive", "notes.txt", "Tarsel_download.cfg", "frmwrk.cnf"})
            QFile::remove(Path(name));
        WriteFile(Path(c.file), "to do\r\n");
        if (c.link) {
            ASSERT_TRUE(QFile::link(c.file, Path(c.link)));
        }
        ExpectRefusedWithNothingWritten(c.argument, c.line);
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
        ExpectRefusedWithNothingWritten(c.argument, c.line);
    }
}

} // namespace
