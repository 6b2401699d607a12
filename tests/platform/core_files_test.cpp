// Whole-file writes and what they do with a link at the name; file names read as the
// system's bytes and shown readably.
#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any bytes: Qt's own file names cannot open every name.
QByteArray Read(const QByteArray &path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY);
    return fd >= 0 && f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? f.readAll()
                                                                                   : QByteArray("(none)");
}

bool IsLink(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::vector<QByteArray> Sorted(std::vector<QByteArray> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomic, ALinkAtTheNameIsReplacedOrWrittenThroughAsAsked)
{
    enum class Before { Nothing, File, Link, LinkToLink, DanglingLink };
    using qv::AtLink;
    const struct {
        const char *name;
        Before before;
        AtLink atLink;
        const char *holder;  // the file that holds the new data afterwards
        bool nameIsLink;     // whether a link still stands at the name
    } cases[] = {
        {"new file, replace", Before::Nothing, AtLink::Replace, "name", false},
        {"new file, follow", Before::Nothing, AtLink::Follow, "name", false},
        {"old file, replace", Before::File, AtLink::Replace, "name", false},
        {"old file, follow", Before::File, AtLink::Follow, "name", false},
        {"link, replace", Before::Link, AtLink::Replace, "name", false},
        {"link, follow", Before::Link, AtLink::Follow, "outside/user.txt", true},
        {"link to a link, replace", Before::LinkToLink, AtLink::Replace, "name", false},
        {"link to a link, follow", Before::LinkToLink, AtLink::Follow, "outside/user.txt", true},
        {"link to nothing, replace", Before::DanglingLink, AtLink::Replace, "name", false},
        {"link to nothing, follow", Before::DanglingLink, AtLink::Follow, "outside/missing.txt", true},
    };
    const QByteArray user = "the user's own bytes\r\n", data = "made anew\r\n";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        ASSERT_TRUE(QDir().mkdir("outside"));
        QFile userFile("outside/user.txt");
        ASSERT_TRUE(userFile.open(QIODevice::WriteOnly));
        userFile.write(user);
        userFile.close();
        switch (c.before) {
        case Before::Nothing:
            break;
        case Before::File:
            ASSERT_TRUE(QFile::copy("outside/user.txt", "name"));
            break;
        case Before::Link:
            ASSERT_EQ(::symlink("outside/user.txt", "name"), 0);
            break;
        case Before::LinkToLink:
            ASSERT_EQ(::symlink("user.txt", "outside/middle"), 0);
            ASSERT_EQ(::symlink("outside/middle", "name"), 0);
            break;
        case Before::DanglingLink:
            ASSERT_EQ(::symlink("outside/missing.txt", "name"), 0);
            break;
        }

        qv::WriteFileAtomic("name", data, c.atLink);

        EXPECT_EQ(Read(c.holder), data);
        EXPECT_EQ(IsLink("name"), c.nameIsLink);
        if (QByteArray(c.holder) != "outside/user.txt") {
            EXPECT_EQ(Read("outside/user.txt"), user) << "a file the write did not make is left alone";
        }
        if (c.before == Before::LinkToLink) {
            EXPECT_TRUE(IsLink("outside/middle"));
        }
        std::vector<QByteArray> expected{"name", "outside"};
        EXPECT_EQ(Sorted(qv::FolderEntryNames(".")), expected) << "no temporary file stays";
    }
    QDir::setCurrent(QDir::tempPath());
}

TEST(WriteFileAtomic, AnyBytesNameTheFileAndItsErrors)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    qv::WriteFileAtomicRaw(folder + "q\xff.bmp", "data", qv::AtLink::Replace);
    EXPECT_EQ(Read(folder + "q\xff.bmp"), "data");
    EXPECT_EQ(qv::FolderEntryNames(folder), std::vector<QByteArray>{"q\xff.bmp"});
    try {
        qv::WriteFileAtomicRaw(folder + "missing\xfe/q.bmp", "data", qv::AtLink::Replace);
        ADD_FAILURE() << "no failure";
    } catch (const qv::FileWriteError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Cannot write file \"" + dir.path() + "/missing\\xFE/q.bmp\". No such file or directory");
    }
    // QTemporaryDir cannot remove such a name.
    std::filesystem::remove_all(folder.toStdString());
}

// A file written part by part holds the parts one after another, and replaces the old file
// only once every part is on the disk: a source that fails midway, or a disk that fills up
// midway, leaves the old file and no temporary.
TEST(WriteFileAtomic, PartsMakeTheFileOnlyWhenAllOfThemAreWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QByteArray old = "the old graph\r\n";
    const QByteArray big(300000, 'b');
    const struct {
        const char *name;
        std::vector<QByteArray> parts;
        int throwsAt;        // the call of nextPart that throws, -1 for none
        long sizeLimit;      // RLIMIT_FSIZE while writing, 0 for none
        QByteArray expected; // the file afterwards
    } cases[] = {
        {"no part", {}, -1, 0, ""},
        {"one part", {"one"}, -1, 0, "one"},
        {"three parts", {"a", "bc", big}, -1, 0, "abc" + big},
        {"the source fails after two parts", {"a", "bc", big}, 2, 0, old},
        {"the source fails at once", {"a"}, 0, 0, old},
        {"the disk fills up at the third part", {"a", "bc", big}, -1, 100000, old},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qv::WriteFileAtomic("graph.bmp", old, qv::AtLink::Replace);
        std::size_t next = 0;
        int calls = 0;
        const auto nextPart = [&]() -> QByteArrayView {
            if (calls++ == c.throwsAt)
                throw std::runtime_error("no more parts");
            return next < c.parts.size() ? QByteArrayView(c.parts[next++]) : QByteArrayView();
        };
        rlimit before{};
        if (c.sizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &before);
            rlimit limit = before;
            limit.rlim_cur = rlim_t(c.sizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.throwsAt >= 0) {
            EXPECT_THROW(qv::WriteFileAtomicInParts("graph.bmp", nextPart, qv::AtLink::Replace), std::runtime_error);
        } else if (c.sizeLimit) {
            EXPECT_THROW(qv::WriteFileAtomicInParts("graph.bmp", nextPart, qv::AtLink::Replace), qv::FileWriteError);
            setrlimit(RLIMIT_FSIZE, &before);
        } else {
            qv::WriteFileAtomicInParts("graph.bmp", nextPart, qv::AtLink::Replace);
            EXPECT_EQ(calls, int(c.parts.size()) + 1) << "asked for parts once the empty one came";
        }
        EXPECT_EQ(Read("graph.bmp"), c.expected);
        EXPECT_EQ(qv::FolderEntryNames("."), std::vector<QByteArray>{"graph.bmp"}) << "no temporary file stays";
    }
    QDir::setCurrent(QDir::tempPath());
}

// Only what mkstemp can have made is a temporary of a write: ".<name>." and six letters or
// digits. What deletes temporaries takes no other hidden file for one.
TEST(WriteTemporary, OnlyTheExactShapeOfTheWritersTemporaryIsOne)
{
    const struct {
        QByteArray entry;
        bool temporary;
    } cases[] = {
        {".h07.ems.Ab12Cd", true},
        {".h07.ems.backup", true}, // six letters: mkstemp may make these too
        {".h07.ems.000000", true},
        {".h07.ems.Ab12C", false},   // five
        {".h07.ems.Ab12Cd3", false}, // seven
        {".h07.ems.Ab-2Cd", false},
        {".h07.ems.Ab 2Cd", false},
        {".h07.ems.A\xffxCdE", false},
        {".h07.ems.Ab.2Cd", false},
        {"h07.ems.Ab12Cd", false}, // not hidden
        {".h07.ems_Ab12Cd", false},
        {".h07.emsAAb12Cd", false},
        {".h08.ems.Ab12Cd", false}, // another file's
        {"..h07.ems.Ab12C", false},
        {"h07.ems.part", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(qv::IsWriteTemporaryOf(c.entry, "h07.ems"), c.temporary);
    }
    // Every name mkstemp gives the writer's temporary is one.
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    for (int i = 0; i < 20; ++i) {
        QByteArray temporary = folder + ".h07.ems.XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_TRUE(qv::IsWriteTemporaryOf(temporary.mid(folder.size()), "h07.ems")) << temporary.data();
    }
}

TEST(ReadableFileName, ShowsEveryByteThatIsNotValidUtf8OrAControlAsHex)
{
    const struct {
        const char *name;
        const char *shown;
    } cases[] = {
        {"QV_UDRE_PRN002_1.bmp", "QV_UDRE_PRN002_1.bmp"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.png", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80.png"},
        {"q\xff.png", "q\\xFF.png"},
        {"latin1 caf\xe9.png", "latin1 caf\\xE9.png"},
        {"cut \xe2\x82.png", "cut \\xE2\\x82.png"},          // a sequence that ends too soon
        {"end \xc3", "end \\xC3"},                           // ... at the end of the name
        {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},        // "/" in two bytes
        {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xF4\\x90\\x80\\x80"},
        {"stray \x80 continuation", "stray \\x80 continuation"},
        {"two\nlines\r.png", "two\\x0Alines\\x0D.png"},     // one name, one line
        {"tab\tdel\x7f", "tab\\x09del\\x7F"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qv::ReadableFileName(c.name), QString::fromUtf8(c.shown)) << c.shown;
}

} // namespace
