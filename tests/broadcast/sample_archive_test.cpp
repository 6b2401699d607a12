// QV_broadcast run as the user runs it: which folders it fills with generated hours (and marks
// as its own), and the folders of recordings it leaves untouched.
#include "platform/core/Process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kProgram = QStringLiteral(QV_BROADCAST);
const QByteArray kMark = "generated-by-QV_broadcast.txt";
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

// Every entry below folder with its size, hidden ones included.
QStringList Tree(const QString &folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.append(QDir(folder).relativeFilePath(it.filePath()) + u' ' +
                       QString::number(it.fileInfo().size()));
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
    void TearDown() override { QDir::setCurrent(previous_); }

    // Runs QV_broadcast in the current folder; returns its output, standard error included.
    QByteArray Run(const QStringList &arguments) {
        qv::ChildProcess program;
        program.Start(kProgram, arguments);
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

// A folder that holds hour files QV_broadcast did not write gets nothing: not an hour, not a
// mark, not the first-start files; one line names the folder and says why, and the exit
// status is not 0. The hours are found as the download finds them (an empty file too), in a
// folder named as the user names it.
TEST_F(SampleArchive, FolderOfRecordingsIsRefusedInOneLineAndNothingIsWritten) {
    const struct {
        const char *name;
        QByteArray hour; // the recording already there
        QByteArray content;
        const char *argument; // --archive
    } cases[] = {
        {"recordings", "PRN124/y2011/d088/h15.ems", "124 11 03 29 15 00 00 63 ...\r\n", "recordings"},
        {"one empty hour file, the folder named with a final slash", "PRN131/y2025/d046/h12.ems", "",
         "recordings/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Path("recordings")).removeRecursively();
        WriteFile(Path("recordings/" + c.hour), c.content);
        WriteFile(Path("recordings/notes.txt"), "receiver log\r\n");
        const QStringList before = Tree(Path(".")), all = Tree(Path("recordings"));

        const QByteArray output = Run(
            QStringList{"--if-stale", "--first-start", "--hours", "1", "--archive", c.argument} + kFromHour);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(output, "QV_broadcast: ERROR: nothing written: the folder " +
                              QFile::encodeName(Path("recordings")) +
                              " holds hour files that QV_broadcast did not write (such as " + c.hour +
                              "), and generated hours are never added to them\n");
        EXPECT_EQ(Tree(Path(".")), before);
        EXPECT_EQ(Tree(Path("recordings")), all);
    }
}

// The folders QV_broadcast fills as before, each leaving it marked: a new folder, an empty
// one, one holding other files only, one it marked earlier, and the working folder's
// archive/ (named "archive" in the current folder, by default or by its full path), which
// earlier versions filled without a mark. An hour that is there is kept.
TEST_F(SampleArchive, NewEmptyMarkedAndWorkingFoldersAreFilledAndMarked) {
    const QByteArray earlier = "written before\r\n";
    enum class Before { Nothing, EmptyFolder, OtherFiles, Marked, Unmarked };
    const struct {
        const char *name;
        const char *folder;
        Before before;
        QStringList arguments; // besides the hour's; "%W%" stands for the working folder
        const char *line;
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
        {"folder without hour files",
         "other",
         Before::OtherFiles,
         {"--hours", "1", "--archive", "other"},
         "QV_broadcast: 1 hour file written into other (0 already there)\n"},
        {"marked folder",
         "marked",
         Before::Marked,
         {"--if-stale", "--hours", "2", "--archive", "marked"},
         "QV_broadcast: 1 hour file written into marked (1 already there)\n"},
        {"working folder's archive, unmarked",
         "archive",
         Before::Unmarked,
         {"--if-stale", "--hours", "2"},
         "QV_broadcast: 1 hour file written into archive (1 already there)\n"},
        {"working folder's archive by its full path",
         "archive",
         Before::Unmarked,
         {"--if-stale", "--hours", "2", "--archive", "%W%/archive"},
         "QV_broadcast: 1 hour file written into %W%/archive (1 already there)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Path(c.folder), mark = folder + '/' + kMark;
        QDir(folder).removeRecursively();
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::EmptyFolder:
            ASSERT_TRUE(QDir().mkpath(folder));
            break;
        case Before::OtherFiles:
            WriteFile(folder + "/notes.txt", "to do\r\n");
            WriteFile(folder + "/PRN120/readme.txt", "to do\r\n");
            break;
        case Before::Marked:
            WriteFile(mark, "marked earlier\r\n");
            [[fallthrough]];
        case Before::Unmarked:
            WriteFile(folder + '/' + kHour, earlier);
            break;
        }
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("%W%", Path("").chopped(1));
        const QByteArray output = Run(arguments + kFromHour);
        EXPECT_EQ(exitCode, 0) << output.toStdString();
        EXPECT_EQ(output, QString(c.line).replace("%W%", Path("").chopped(1)).toLocal8Bit());
        const bool kept = c.before == Before::Marked || c.before == Before::Unmarked;
        if (kept) {
            EXPECT_EQ(ReadAll(folder + '/' + kHour), earlier);
            EXPECT_GT(QFileInfo(folder + "/PRN120/y2024/d100/h06.ems").size(), 0);
        } else {
            EXPECT_GT(QFileInfo(folder + '/' + kHour).size(), 0);
        }
        EXPECT_EQ(ReadAll(mark),
                  c.before == Before::Marked
                      ? QByteArray("marked earlier\r\n")
                      : QByteArray("The hour files below this folder were written by QV_broadcast: "
                                   "a generated sample broadcast,\r\nnot recorded messages. Keep "
                                   "recordings in a folder of their own.\r\n"));
    }
}

// A folder QV_broadcast filled takes more hours while its mark is there; without the mark its
// hours count as a user's, and the next fill is refused.
TEST_F(SampleArchive, FolderItFilledTakesMoreHoursUntilItLosesItsMark) {
    Run(QStringList{"--hours", "1", "--archive", "sample"} + kFromHour);
    ASSERT_EQ(exitCode, 0);
    Run({"--if-stale", "--archive", "sample", "--prn", "120", "--from", "2024", "100", "06", "--hours", "1"});
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(QFile::remove(Path("sample/" + kMark)));
    const QStringList before = Tree(Path("sample"));
    Run({"--if-stale", "--archive", "sample", "--prn", "120", "--from", "2024", "100", "07", "--hours", "1"});
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(Tree(Path("sample")), before);
}

} // namespace
