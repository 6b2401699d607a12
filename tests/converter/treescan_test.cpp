/*
 * Tests a folder walker that reports each folder and each file matching its masks through handler
 * callbacks. Each test builds a small tree under a temporary folder, sets masks, hidden-entry
 * flags, recursion or a start folder, then calls SetInitialDirectory and StartSearch. The expected
 * order of events is compared against a log or a file list. Handlers read the walker's current
 * path and size while the walk is still running.
 */
#include "converter/TreeScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &Text, std::ostream *Out) {
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

// A scratch folder tree; paths in the logs are relative to its root.
class TreeScanTest : public ::testing::Test {
  protected:
    // The trailing slash lets callers strip Root().size() characters from a reported path to get a
    // relative one; the root folder itself then reads as "" (logged as "dir ").
    QString Root() const { return Dir.path() + u'/'; }

    void MakeFolder(const QString &Rel) { ASSERT_TRUE(QDir().mkpath(Root() + Rel)); }
    void MakeFile(const QString &Rel, const QByteArray &Data = "x") {
        QFile F(Root() + Rel);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Rel.toStdString();
        F.write(Data);
    }

    // Wires every event of the walker into one log of "<event> <relative path>" lines.
    void Record(TTreeScanner &Scanner) {
        // The path is copied before remove() because remove() edits its string in place.
        auto Rel = [this, &Scanner] { return QString(Scanner.FileFound()).remove(0, Root().size()); };
        Scanner.OnDirectoryFound = [&, Rel](QObject *) {
            // A folder is reported with size 0.
            EXPECT_EQ(Scanner.FileSize(), 0);
            Log << "dir " + Rel();
        };
        Scanner.OnFileFound = [&, Rel](QObject *) { Log << "file " + Rel(); };
        // Folder-done events carry whatever path was reported last, not the folder's own path: in
        // the first test, leaving both A/sub and A logs "done A/sub/z.txt".
        Scanner.OnDirectoryDone = [&, Rel](QObject *) { Log << "done " + Rel(); };
        Scanner.OnSearchDone = [&](QObject *) { Log << QStringLiteral("search done"); };
    }

    // Runs a search from the root and returns the reported files, relative, in order.
    QStringList FilesFound(TTreeScanner &Scanner) {
        QStringList Files;
        // Only OnFileFound is replaced, so any other handler a test installed stays active.
        Scanner.OnFileFound = [&](QObject *) {
            Files << QString(Scanner.FileFound()).remove(0, Root().size());
        };
        Scanner.SetInitialDirectory(Root());
        Scanner.StartSearch();
        return Files;
    }

    // Names that are not valid UTF-8 are more than QTemporaryDir can remove.
    void TearDown() override { std::filesystem::remove_all(Dir.path().toStdString()); }

    QTemporaryDir Dir;
    QStringList Log;
};

TEST_F(TreeScanTest, WalksInPreOrderWithFoldersAndFilesInNameOrder) {
    MakeFolder("b");
    MakeFolder("A/sub");
    MakeFolder("c");
    MakeFile("A/y.txt");
    MakeFile("A/X.txt");
    MakeFile("A/Y.txt");
    MakeFile("A/sub/z.txt");
    MakeFile("A/notes.doc");
    MakeFile("top.txt");

    TTreeScanner Scanner;
    Scanner.SetFileMask("*.txt");
    Record(Scanner);
    Scanner.SetInitialDirectory(Root());
    Scanner.StartSearch();

    // Traced from the tree above: a folder's files come before its subfolders, and notes.doc fails
    // the mask. X.txt, Y.txt, y.txt and the folders A, b, c appear in that order. The empty folder
    // b reports its own path on done, and the root's done carries c/, the last path reported.
    const QStringList Expected = {
        "dir ",         "file top.txt", "dir A/",           "file A/X.txt",     "file A/Y.txt",
        "file A/y.txt", "dir A/sub/",   "file A/sub/z.txt", "done A/sub/z.txt", "done A/sub/z.txt",
        "dir b/",       "done b/",      "dir c/",           "done c/",          "done c/",
        "search done"};
    EXPECT_EQ(Log, Expected);
    EXPECT_FALSE(Scanner.SearchInProgress());
}

TEST_F(TreeScanTest, PumpsTheMessageQueueOnEntryToEveryFolder) {
    MakeFolder("a");
    MakeFolder("b");
    TTreeScanner Scanner;
    Record(Scanner);
    // Each folder posts a message; the next folder's entry must have dispatched it.
    const TNotifyEvent Found = Scanner.OnDirectoryFound;
    Scanner.OnDirectoryFound = [&](QObject *Sender) {
        Found(Sender);
        // Each posted call logs "pumped". It appears just before the next "dir" line, which shows
        // the queue was processed when that folder was entered.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { Log << QStringLiteral("pumped"); }, Qt::QueuedConnection);
    };
    Scanner.SetInitialDirectory(Root());
    Scanner.StartSearch();
    EXPECT_EQ(Log, QStringList({"dir ", "pumped", "dir a/", "done a/", "pumped", "dir b/", "done b/",
                                "done b/", "search done"}));
    // Dispatches the still-queued call while Log, which it captures by reference, is alive.
    QCoreApplication::processEvents(); // the last folder's message, not pumped by the walk
}

// FileMask is read back as the first entry of the sorted list; in the cases below, "*.txt,*.TXT,
// a*" gives "*.txt,a*", and its FileMask is "*.txt".
struct MaskCase {
    const char *Input;     // written as comma text
    const char *CommaText; // read back
    const char *FileMask;
    QStringList Files;
};

TEST_F(TreeScanTest, MasksAreSortedUniqueAndMatchRegardlessOfCase) {
    for (const char *Name : {"a.txt", "B.TxT", "ab.txt", "my file1", "x.dat", "noext", "q\"uote", "a,b"})
        MakeFile(Name);

    // Duplicates are dropped ignoring case and spaces are trimmed. An entry holding a comma or a
    // quote is written back quoted, with the quote doubled. "*.dat," keeps an empty entry, which
    // sorts first and matches nothing. "*.*" also matches "noext", and no masks at all finds
    // nothing.
    const MaskCase Cases[] = {
        {"", "", "", {}},
        {"*.TXT", "*.TXT", "*.TXT", {"a.txt", "ab.txt", "B.TxT"}},
        {"?.txt", "?.txt", "?.txt", {"a.txt", "B.TxT"}},
        {"*.txt,*.TXT, a*", "*.txt,a*", "*.txt", {"a,b", "a.txt", "ab.txt", "B.TxT"}},
        {"\"my file*\" , *.dat", "*.dat,\"my file*\"", "*.dat", {"my file1", "x.dat"}},
        {"*.dat,", ",*.dat", "", {"x.dat"}},
        {"\"q\"\"uote\"", "\"q\"\"uote\"", "q\"uote", {"q\"uote"}},
        {"\"a,b\"", "\"a,b\"", "a,b", {"a,b"}},
        {"\"\"", "\"\"", "", {}},
        {"*.*", "*.*", "*.*", {"a,b", "a.txt", "ab.txt", "B.TxT", "my file1", "noext", "q\"uote", "x.dat"}},
    };
    for (const MaskCase &Case : Cases) {
        SCOPED_TRACE(Case.Input);
        TTreeScanner Scanner;
        Scanner.SetFileMaskCommaText(Case.Input);
        EXPECT_EQ(Scanner.FileMaskCommaText(), Case.CommaText);
        EXPECT_EQ(Scanner.FileMask(), Case.FileMask);
        EXPECT_EQ(FilesFound(Scanner), Case.Files);
    }

    TTreeScanner Scanner;
    Scanner.SetFileMaskCommaText("*.txt,*.dat");
    // SetFileMask replaces the whole list with one entry; an empty one is written back as "\"\""
    // so the list is not read as having no masks.
    Scanner.SetFileMask("");
    EXPECT_EQ(Scanner.FileMaskCommaText(), "\"\"") << "one empty mask, which matches nothing";
    EXPECT_TRUE(FilesFound(Scanner).isEmpty());
}

TEST_F(TreeScanTest, HiddenAndSystemEntriesFollowTheirOwnRules) {
    MakeFolder(".hid");
    MakeFolder("real");
    MakeFile(".hid/in-hidden.txt");
    MakeFile(".hidden.txt");
    MakeFile("real/in-real.txt");
    MakeFile("plain.txt");
    // The named pipe matches *.txt and is listed in every case below.
    ASSERT_EQ(mkfifo(QFile::encodeName(Root() + "pipe.txt").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Root() + "real", Root() + "link")); // a link to a folder is never walked
    // real/loop points through link back at real; the results show neither link is walked, so the
    // walk ends.
    ASSERT_TRUE(QFile::link(Root() + "link", Root() + "real/loop"));

    struct {
        bool HiddenFiles, HiddenFolders;
        QStringList Files;
    } const Cases[] = {
        {false, false, {"pipe.txt", "plain.txt", "real/in-real.txt"}},
        {true, false, {".hidden.txt", "pipe.txt", "plain.txt", "real/in-real.txt"}},
        {false, true, {"pipe.txt", "plain.txt", ".hid/in-hidden.txt", "real/in-real.txt"}},
        {true, true, {".hidden.txt", "pipe.txt", "plain.txt", ".hid/in-hidden.txt", "real/in-real.txt"}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.HiddenFiles << Case.HiddenFolders);
        TTreeScanner Scanner;
        Scanner.SetFileMask("*.txt");
        Scanner.SetFindHiddenFiles(Case.HiddenFiles);
        Scanner.SetFindHiddenFolders(Case.HiddenFolders);
        EXPECT_EQ(FilesFound(Scanner), Case.Files);
    }
}

// Names that are not valid UTF-8 read alike (U+FFFD for each stray byte); each entry is still
// reported once, by bytes that open it, and a folder so named is walked.
TEST_F(TreeScanTest, NamesThatAreNotUtf8AreEachReportedByTheirOwnBytes) {
    // The root as bytes, so the names below can be built from bytes that are not valid UTF-8.
    const QByteArray Root = QFile::encodeName(this->Root());
    for (const QByteArray &Folder : {QByteArray("d\xff"), QByteArray("d\xfe")})
        ASSERT_EQ(::mkdir(QByteArray(Root + Folder).constData(), 0700), 0);
    for (const char *Name : {"a\xff.txt", "a\xfe.txt", "d\xff/in\xe9.txt"}) {
        QFile File;
        const int Fd = ::open(QByteArray(Root + Name).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_TRUE(File.open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        // Writing each name as its content lets the handler check that the bytes it was given open
        // that very file, and that FileSize equals the name's length.
        File.write(Name); // its content is its name
    }

    TTreeScanner Scanner;
    Scanner.SetFileMask("*.txt");
    QList<QByteArray> Found;
    Scanner.OnDirectoryFound = [&](QObject *) { Found << Scanner.RawFileFound().mid(Root.size()); };
    Scanner.OnFileFound = [&](QObject *) {
        Found << Scanner.RawFileFound().mid(Root.size());
        QFile File;
        const int Fd = ::open(Scanner.RawFileFound().constData(), O_RDONLY);
        ASSERT_GE(Fd, 0) << "the reported bytes open the file";
        ASSERT_TRUE(File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        EXPECT_EQ(File.readAll(), Found.last());
        EXPECT_EQ(Scanner.FileSize(), Found.last().size());
    };
    Scanner.SetInitialDirectory(this->Root());
    Scanner.StartSearch();
    // Entries sort by their raw bytes, so the \xfe names come before the \xff ones, with files
    // ahead of folders as in the other tests.
    EXPECT_EQ(Found,
              (QList<QByteArray>{"", "a\xfe.txt", "a\xff.txt", "d\xfe/", "d\xff/", "d\xff/in\xe9.txt"}));
    // After the walk, FileFound still holds the last reported entry, decoded the way Qt decodes
    // file names.
    EXPECT_EQ(Scanner.FileFound(), QFile::decodeName(Root + "d\xff/in\xe9.txt")) << "the name as Qt reads it";
}

TEST_F(TreeScanTest, FileSizeIsTheLowThirtyTwoBitsOfTheSize) {
    QFile Big(Root() + "big.dat");
    ASSERT_TRUE(Big.open(QIODevice::WriteOnly));
    // A 5 GB sparse file may not fit on every file system, so the test skips rather than fails.
    if (!Big.resize(5'000'000'000LL))
        GTEST_SKIP() << "no room for a sparse file of 5 GB here";
    Big.close();
    MakeFile("small.dat", "12345");

    TTreeScanner Scanner;
    Scanner.SetFileMask("*.dat");
    QList<qint32> Sizes;
    Scanner.OnFileFound = [&](QObject *) { Sizes << Scanner.FileSize(); };
    Scanner.OnDirectoryDone = [&](QObject *) { EXPECT_EQ(Scanner.FileSize(), 0); };
    Scanner.SetInitialDirectory(Root());
    Scanner.StartSearch();
    // 5,000,000,000 − 4,294,967,296 = 705,032,704, the low 32 bits of the big file's size.
    EXPECT_EQ(Sizes, QList<qint32>({705'032'704, 5}));
}

TEST_F(TreeScanTest, StartFolderGetsOneFinalSlash) {
    MakeFolder("start/sub");
    const QString Start = Root() + "start";

    TTreeScanner Scanner;
    Record(Scanner);
    Scanner.SetInitialDirectory(Start);
    Scanner.StartSearch();
    EXPECT_EQ(Scanner.InitialDirectory(), Start + u'/');
    EXPECT_EQ(Log.first(), "dir start/");

    Log.clear();
    Scanner.StartSearch(); // a second search starts from the stored folder
    EXPECT_EQ(Log.first(), "dir start/");

    // Empty means the current folder.
    const QString Saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Start));
    TTreeScanner Here;
    Here.StartSearch();
    // The old current folder is restored before the check, so a failed check does not leave later
    // tests in the start folder.
    QDir::setCurrent(Saved);
    // An empty start folder is resolved to the canonical path of the current folder, plus one
    // slash.
    EXPECT_EQ(Here.InitialDirectory(), QDir(Start).canonicalPath() + u'/');
}

TEST_F(TreeScanTest, MissingStartFolderIsReportedAndNothingElse) {
    TTreeScanner Scanner;
    Record(Scanner);
    Scanner.SetFileMask("*");
    Scanner.SetInitialDirectory(Root() + "missing");
    Scanner.StartSearch();
    // A missing folder gets the usual dir and done pair with its slash added, and no error is
    // raised.
    EXPECT_EQ(Log, QStringList({"dir missing/", "done missing/", "search done"}));
}

TEST_F(TreeScanTest, RecursiveOffKeepsToTheStartFolder) {
    MakeFolder("a/deep");
    MakeFolder("b");
    MakeFile("f.txt");
    MakeFile("a/g.txt");

    TTreeScanner Scanner;
    Scanner.SetFileMask("*.txt");
    Scanner.SetRecursive(false);
    Record(Scanner);
    Scanner.SetInitialDirectory(Root());
    Scanner.StartSearch();
    // With recursion off, subfolders are not even reported. The single done is the root's,
    // carrying f.txt, the last path reported.
    EXPECT_EQ(Log, QStringList({"dir ", "file f.txt", "done f.txt", "search done"}));

    // Cleared by a handler after the subfolders were listed: they are reported, not entered.
    Log.clear();
    Scanner.SetRecursive(true);
    // Replaces Record's file handler; recursion is switched off as soon as the first file is seen.
    Scanner.OnFileFound = [&](QObject *) {
        Log << QStringLiteral("file");
        Scanner.SetRecursive(false);
    };
    Scanner.StartSearch();
    // The listing had already begun, so a/ and b/ are still reported but neither is entered, and
    // a/g.txt is never found. The one "done b/" is the root's.
    EXPECT_EQ(Log, QStringList({"dir ", "file", "dir a/", "dir b/", "done b/", "search done"}));
}

TEST_F(TreeScanTest, MasksCannotChangeDuringASearch) {
    MakeFolder("a");
    MakeFile("a/one.txt");
    MakeFile("a/two.dat");

    TTreeScanner Scanner;
    Scanner.SetFileMask("*.txt");
    // Fires first for the root, so both setters are tried before any file is matched; the results
    // show they were ignored.
    Scanner.OnDirectoryFound = [&](QObject *) {
        EXPECT_TRUE(Scanner.SearchInProgress());
        Scanner.SetFileMask("*.dat");
        Scanner.SetFileMaskCommaText("*.dat");
    };
    EXPECT_EQ(FilesFound(Scanner), QStringList({"a/one.txt"}));
    EXPECT_EQ(Scanner.FileMask(), "*.txt");
}

TEST_F(TreeScanTest, HandlerExceptionEndsTheSearchAndLeavesTheWalkerUsable) {
    MakeFolder("a");
    MakeFolder("b");

    TTreeScanner Scanner;
    Record(Scanner);
    Scanner.OnDirectoryDone = [&](QObject *) { throw std::runtime_error("stop"); };
    Scanner.SetInitialDirectory(Root());
    // The handler's exception leaves StartSearch unchanged. The walker's in-progress flag is still
    // cleared, as the checks below show.
    EXPECT_THROW(Scanner.StartSearch(), std::runtime_error);
    // The throw comes at the done of a, so b is never entered.
    EXPECT_EQ(Log, QStringList({"dir ", "dir a/"})) << "no further folder, no search-done event";
    EXPECT_FALSE(Scanner.SearchInProgress());

    // During a search, mask changes are ignored, so this one taking effect shows the walker has
    // left its searching state.
    Scanner.SetFileMask("*.png");
    EXPECT_EQ(Scanner.FileMask(), "*.png");
}

} // namespace
