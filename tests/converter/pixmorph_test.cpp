// Runs the converter program in a scratch folder tree, as the main program does, and checks
// its console lines, exit code and the BMP copies it leaves.
#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"
#include "platform/image/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

inline void PrintTo(const QString &Text, std::ostream *Out) {
    *Out << '"' << Text.toStdString() << '"';
}

namespace {

const QColor Red(255, 0, 0);

struct RunResult {
    int ExitCode = -1;
    QStringList Lines; // standard output split at CR LF
};

class PixmorphTest : public ::testing::Test {
  protected:
    // The working folder as the program sees it (links resolved).
    QString Root() const { return QDir(Dir.path()).canonicalPath() + u'/'; }

    void MakeFolder(const QString &Rel) { ASSERT_TRUE(QDir().mkpath(Root() + Rel)); }
    void MakeFile(const QString &Rel, const QByteArray &Data) {
        QFile F(Root() + Rel);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Rel.toStdString();
        F.write(Data);
    }
    // A w x 2 image: top row transparent, bottom row red.
    void MakeImage(const QString &Rel, int Width = 3, const char *Format = "PNG") {
        QImage Image(Width, 2, QImage::Format_ARGB32);
        Image.fill(Qt::transparent);
        for (int X = 0; X < Width; ++X)
            Image.setPixelColor(X, 1, Red);
        ASSERT_TRUE(Image.save(Root() + Rel, Format)) << Rel.toStdString();
    }
    QByteArray Contents(const QString &Rel) {
        QFile F(Root() + Rel);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    QStringList FilesIn(const QString &Rel) {
        return QDir(Root() + Rel)
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // FileSizeLimit > 0 makes every write beyond that many bytes fail in the program, or,
    // with KilledAtLimit, end the program there by its signal, as a kill midway would.
    // Joined: standard error joined with the output, as the main window reads them, and a
    // session without XDG_RUNTIME_DIR, about which Qt has its own say.
    RunResult Run(rlim_t FileSizeLimit = 0, bool Joined = false, bool KilledAtLimit = false) {
        QProcess Process;
        if (FileSizeLimit > 0)
            Process.setChildProcessModifier([FileSizeLimit, KilledAtLimit] {
                std::signal(SIGXFSZ, KilledAtLimit ? SIG_DFL : SIG_IGN);
                const rlimit Limit{FileSizeLimit, FileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &Limit);
            });
        Process.setWorkingDirectory(Root());
        // The program must choose the off-screen platform itself.
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.remove("QT_QPA_PLATFORM");
        Env.remove("DISPLAY");
        Env.remove("WAYLAND_DISPLAY");
        Env.insert("LC_ALL", "C");
        if (Joined)
            Env.remove("XDG_RUNTIME_DIR");
        Process.setProcessEnvironment(Env);
        Process.setProcessChannelMode(Joined ? QProcess::MergedChannels : QProcess::SeparateChannels);
        Process.start(PIXMORPH_PROGRAM, QStringList());
        EXPECT_TRUE(Process.waitForFinished(60000));
        RunResult Result;
        Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
        const QString Out = QString::fromUtf8(Process.readAllStandardOutput());
        EXPECT_TRUE(Out.endsWith("\r\n"));
        EXPECT_FALSE(Out.contains(QRegularExpression("[^\r]\n")) || Out.startsWith('\n'))
            << "every line ends in CR LF";
        Result.Lines = Out.split("\r\n");
        Result.Lines.removeLast();
        return Result;
    }

    // The lines of one folder, given the "Converting"/"ERROR" lines of each block
    // (an empty block prints the "No ... images" line).
    static QStringList FolderLines(const QStringList &Png, const QStringList &Xpm) {
        QStringList Lines{"Starting to convert PNG images.", ""};
        Lines << (Png.isEmpty() ? QStringList{"No PNG images to convert."} : Png);
        Lines << QStringList{"", "Done converting PNG images.",     "",
                             "", "Starting to convert XPM images.", ""};
        Lines << (Xpm.isEmpty() ? QStringList{"No XPM images to convert."} : Xpm);
        Lines << QStringList{"", "Done converting XPM images.", "", ""};
        return Lines;
    }

    // Checks that Rel + ".bmp" is a 24-bit BMP of the test image drawn onto white.
    void ExpectCopy(const QString &Rel, int Width = 3) {
        SCOPED_TRACE(Rel.toStdString());
        ExpectCopyData(Contents(Rel + ".bmp"), Width);
    }
    static void ExpectCopyData(const QByteArray &Data, int Width = 3) {
        ASSERT_GE(Data.size(), 30);
        EXPECT_TRUE(Data.startsWith("BM"));
        EXPECT_EQ(quint8(Data[28]), 24) << "bits per pixel";
        QImage Copy;
        ASSERT_TRUE(Copy.loadFromData(Data, "BMP"));
        EXPECT_EQ(Copy.size(), QSize(Width, 2));
        EXPECT_EQ(Copy.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(Copy.pixelColor(Width - 1, 1), Red);
    }

    // The same for a path given as the system's bytes.
    QByteArray RawContents(const QByteArray &Rel) {
        QFile F;
        const int Fd = ::open(QByteArray(QFile::encodeName(Root()) + Rel).constData(), O_RDONLY);
        return Fd >= 0 && F.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) ? F.readAll()
                                                                                       : QByteArray();
    }
    bool IsLink(const QString &Rel) {
        struct stat St;
        return ::lstat(QFile::encodeName(Root() + Rel).constData(), &St) == 0 && S_ISLNK(St.st_mode);
    }

    // Names that are not valid UTF-8 are more than QTemporaryDir can remove.
    void TearDown() override { std::filesystem::remove_all(Dir.path().toStdString()); }

    QTemporaryDir Dir;
};

TEST_F(PixmorphTest, EmptyFolderPrintsTheFixedLinesAndCountsNothing) {
    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 0);
    ASSERT_GE(Result.Lines.size(), 2);
    EXPECT_EQ(Result.Lines[0], "Pixmorph");
    EXPECT_FALSE(Result.Lines[1].isEmpty()) << "second banner line";
    EXPECT_EQ(Result.Lines.mid(2), FolderLines({}, {}) + QStringList{"Converted 0 images to BMP format."});
    EXPECT_TRUE(FilesIn("").isEmpty());
}

TEST_F(PixmorphTest, OutputHoldsOnlyItsOwnLinesWithoutXdgRuntimeDir) {
    MakeImage("a.png");
    const RunResult Result = Run(0, true);
    EXPECT_EQ(Result.ExitCode, 0);
    ASSERT_GE(Result.Lines.size(), 2);
    EXPECT_EQ(Result.Lines[0], "Pixmorph");
    EXPECT_EQ(Result.Lines.mid(2), FolderLines({"Converting " + Root() + "a.png"}, {}) +
                                       QStringList{"Converted 1 images to BMP format."});
    ExpectCopy("a.png");
}

// libpng reports damage on standard error by itself; the main program joins that with the
// output, so only the converter's own lines may come out, in their order.
TEST_F(PixmorphTest, DamagedPngsGiveOnlyTheConvertersOwnLines) {
    MakeImage("good.png", 64);
    const QByteArray Png = Contents("good.png");
    const qsizetype Idat = Png.indexOf("IDAT");
    ASSERT_GT(Idat, 0);
    const qsizetype IdatCrc = Idat + 4 + qFromBigEndian<quint32>(Png.constData() + Idat - 4);
    const struct {
        const char *Name;
        qsizetype At; // the byte flipped; -1: the file cut in the middle of its image data
    } Damages[] = {{"a_ihdr_crc.png", 29}, {"b_idat_crc.png", IdatCrc}, {"c_cut.png", -1}};
    QStringList Own;
    for (const auto &D : Damages) {
        QByteArray Data = Png;
        if (D.At < 0)
            Data.truncate(Idat + 20);
        else
            Data[D.At] = char(Data[D.At] ^ 0x5a);
        MakeFile(D.Name, Data);
        Own << "Converting " + Root() + D.Name
            << "ERROR: Cannot convert " + Root() + D.Name +
                   (D.At < 0 ? QStringLiteral(": the image is cut short: it has %1 bytes and its IDAT chunk ends at byte %2")
                                   .arg(Idat + 20)
                                   .arg(IdatCrc + 4)
                             : QStringLiteral(": Unable to read image data"));
    }
    Own << "Converting " + Root() + "good.png";

    const RunResult Result = Run(0, true);
    EXPECT_EQ(Result.ExitCode, 1);
    ASSERT_GE(Result.Lines.size(), 2);
    EXPECT_EQ(Result.Lines[0], "Pixmorph");
    EXPECT_EQ(Result.Lines.mid(2), FolderLines(Own, {}) + QStringList{"Converted 1 images to BMP format."});
    ExpectCopy("good.png", 64);
}

// A PNG of Width x Height black RGB pixels, its rows compressed one at a time so that no
// picture of that size is ever held here; without its rows, a token data chunk.
QByteArray BlackPng(quint32 Width, quint32 Height, bool WithRows = true) {
    QByteArray Png("\x89PNG\r\n\x1a\n", 8);
    const auto Chunk = [&Png](const char *Type, const QByteArray &Data) {
        QByteArray Body = QByteArray(Type, 4) + Data;
        char Length[4], Crc[4];
        qToBigEndian<quint32>(quint32(Data.size()), Length);
        qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(Body.constData()), uInt(Body.size()))),
                              Crc);
        Png += QByteArray(Length, 4) + Body + QByteArray(Crc, 4);
    };
    QByteArray Header(13, '\0');
    qToBigEndian<quint32>(Width, Header.data());
    qToBigEndian<quint32>(Height, Header.data() + 4);
    Header[8] = 8; // bits per sample
    Header[9] = 2; // RGB
    Chunk("IHDR", Header);
    if (!WithRows) {
        Chunk("IDAT", QByteArray(16, '\0'));
    } else {
        z_stream Z{};
        EXPECT_EQ(deflateInit(&Z, 1), Z_OK);
        const QByteArray Row(1 + 3 * qsizetype(Width), '\0'); // filter byte, then the pixels
        QByteArray Out(1 << 16, '\0'), Data;
        for (quint32 Y = 0; Y <= Height; ++Y) {
            const bool Last = Y == Height;
            Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Row.constData()));
            Z.avail_in = Last ? 0 : uInt(Row.size());
            do {
                Z.next_out = reinterpret_cast<Bytef *>(Out.data());
                Z.avail_out = uInt(Out.size());
                deflate(&Z, Last ? Z_FINISH : Z_NO_FLUSH);
                Data.append(Out.constData(), Out.size() - qsizetype(Z.avail_out));
            } while (Z.avail_out == 0);
        }
        deflateEnd(&Z);
        Chunk("IDAT", Data);
    }
    Chunk("IEND", {});
    return Png;
}

// Qt's own bound refuses 8000 x 6000 as "Unable to read image data", as if it were damaged.
// A run-length BMP under a PNG's name is read by its content: the rows its stream skips come
// out white in the copy, never as whatever memory held, however often it is converted.
TEST_F(PixmorphTest, ARunLengthBitmapNamedPngGivesWhiteForTheRowsItsStreamSkips) {
    // 16 x 8, 8-bit run-length: its two bottom rows drawn, then the end of the bitmap.
    const QByteArray Stream = QByteArray::fromHex("10c8000010640000" "0001");
    QByteArray Palette;
    for (int I = 0; I < 256; ++I)
        Palette += QByteArray(3, char(I)) + '\0';
    QByteArray Bmp = "BM" + QByteArray(12, '\0');
    QByteArray Info(40, '\0');
    qToLittleEndian<qint32>(40, Info.data());
    qToLittleEndian<qint32>(16, Info.data() + 4);
    qToLittleEndian<qint32>(8, Info.data() + 8);
    qToLittleEndian<qint16>(1, Info.data() + 12);
    qToLittleEndian<qint16>(8, Info.data() + 14);
    qToLittleEndian<qint32>(1, Info.data() + 16);
    qToLittleEndian<qint32>(qint32(Stream.size()), Info.data() + 20);
    qToLittleEndian<qint32>(256, Info.data() + 32);
    Bmp += Info + Palette + Stream;
    qToLittleEndian<qint32>(qint32(Bmp.size()), Bmp.data() + 2);
    qToLittleEndian<qint32>(14 + 40 + 1024, Bmp.data() + 10);
    MakeFile("y.png", Bmp);
    for (int Time = 0; Time < 2; ++Time) {
        SCOPED_TRACE(Time);
        ASSERT_EQ(Run().ExitCode, 0);
        QImage Copy;
        ASSERT_TRUE(Copy.loadFromData(Contents("y.png.bmp"), "BMP"));
        ASSERT_EQ(Copy.size(), QSize(16, 8));
        EXPECT_EQ(Copy.pixel(3, 7), qRgb(0xc8, 0xc8, 0xc8));
        EXPECT_EQ(Copy.pixel(3, 6), qRgb(0x64, 0x64, 0x64));
        for (int Y = 0; Y < 6; ++Y)
            for (int X = 0; X < 16; ++X)
                ASSERT_EQ(Copy.pixel(X, Y), qRgb(255, 255, 255)) << X << ", " << Y;
    }
}

TEST_F(PixmorphTest, LargeGraphsAreConvertedAndOnesBeyondTheLimitAreRefusedBySize) {
    MakeFile("large.png", BlackPng(8000, 6000));
    MakeFile("vast.png", BlackPng(9000, 8000, false));

    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Lines.filter("ERROR:"),
              QStringList{"ERROR: Cannot convert " + Root() +
                          "vast.png: the image is 9000 x 8000 pixels, more than the 67108864 pixels (8192 x 8192) "
                          "converted"});
    EXPECT_EQ(Result.Lines.last(), "Converted 1 images to BMP format.");
    // The copy's header and size; its 144 MB of pixels are not read back here.
    QFile Copy(Root() + "large.png.bmp");
    ASSERT_TRUE(Copy.open(QIODevice::ReadOnly));
    const QByteArray Header = Copy.read(54);
    ASSERT_EQ(Header.size(), 54);
    EXPECT_EQ(qFromLittleEndian<qint32>(Header.constData() + 18), 8000);
    EXPECT_EQ(qFromLittleEndian<qint32>(Header.constData() + 22), 6000);
    EXPECT_EQ(Copy.size(), 54 + 8000 * 3 * 6000);
    EXPECT_FALSE(QFile::exists(Root() + "vast.png.bmp"));
    // What the converter writes, the viewer and the notice stamp read.
    Copy.close();
    EXPECT_EQ(qv::LoadBitmapFile(Root() + "large.png.bmp").size(), QSize(8000, 6000));
}

TEST_F(PixmorphTest, ConvertsEveryPngAndXpmOfTheTreeAndReportsTheBadOne) {
    MakeImage("b.png");
    MakeImage("a.png");
    MakeImage("A.png", 4); // differs from a.png only by case: a file of its own
    MakeImage("UP.PNG");
    MakeImage(".hidden.png");
    MakeImage("pic.xpm", 3, "XPM");
    MakeFile("broken.png", "this is not an image");
    MakeFile("old.png.bmp", "an earlier copy is never itself converted");
    MakeFile("notes.txt", "text");
    MakeFolder("sub/deeper");
    MakeImage("sub/c.png");
    MakeImage("sub/deeper/D.XPM", 3, "XPM");
    MakeFolder(".hid");
    MakeImage(".hid/e.png");

    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 1) << "one image failed";

    const QString R = Root();
    QStringList Expected = FolderLines(
        {"Converting " + R + ".hidden.png", "Converting " + R + "A.png", "Converting " + R + "a.png",
         "Converting " + R + "b.png", "Converting " + R + "broken.png",
         "ERROR: Cannot convert " + R + "broken.png: Unsupported image format", "Converting " + R + "UP.PNG"},
        {"Converting " + R + "pic.xpm"});
    Expected << FolderLines({"Converting " + R + "sub/c.png"}, {});
    Expected << FolderLines({}, {"Converting " + R + "sub/deeper/D.XPM"});
    Expected << "Converted 8 images to BMP format.";
    EXPECT_EQ(Result.Lines.mid(2), Expected);

    for (const char *Image :
         {"a.png", "b.png", "UP.PNG", ".hidden.png", "pic.xpm", "sub/c.png", "sub/deeper/D.XPM"})
        ExpectCopy(Image);
    ExpectCopy("A.png", 4);
    EXPECT_EQ(FilesIn(""),
              QStringList({".hid", ".hidden.png", ".hidden.png.bmp", "A.png", "A.png.bmp", "UP.PNG",
                           "UP.PNG.bmp", "a.png", "a.png.bmp", "b.png", "b.png.bmp", "broken.png",
                           "notes.txt", "old.png.bmp", "pic.xpm", "pic.xpm.bmp", "sub"}));
    EXPECT_EQ(FilesIn(".hid"), QStringList({"e.png"})) << "a hidden folder is not walked";
}

TEST_F(PixmorphTest, FailedImagesLoseNothingAndTheOthersAreStillConverted) {
    QByteArray Truncated;
    {
        MakeImage("whole.png", 64);
        Truncated = Contents("whole.png");
        Truncated.chop(Truncated.size() / 2);
        QFile::remove(Root() + "whole.png");
    }
    MakeFile("cut.png", Truncated);
    MakeFile("empty.png", "");
    MakeFile("junk.xpm", "/* XPM */ not really");
    MakeFile("junk.xpm.bmp", "earlier copy");
    MakeImage("locked.png");
    MakeFolder("locked.png.bmp"); // the copy cannot be put in place
    MakeImage("good.png");

    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 1);
    const QStringList Errors = Result.Lines.filter(QRegularExpression("^ERROR: Cannot convert "));
    ASSERT_EQ(Errors.size(), 4) << Result.Lines.join('\n').toStdString();
    for (const char *Name : {"cut.png", "empty.png", "locked.png", "junk.xpm"})
        EXPECT_EQ(Errors.filter(Root() + Name + ": ").size(), 1) << Name;
    EXPECT_EQ(Result.Lines.last(), "Converted 1 images to BMP format.");

    ExpectCopy("good.png");
    EXPECT_EQ(Contents("junk.xpm.bmp"), "earlier copy");
    EXPECT_TRUE(QFileInfo(Root() + "locked.png.bmp").isDir());
    EXPECT_EQ(FilesIn(""), QStringList({"cut.png", "empty.png", "good.png", "good.png.bmp", "junk.xpm",
                                        "junk.xpm.bmp", "locked.png", "locked.png.bmp"}))
        << "no half-written or temporary files";
}

TEST_F(PixmorphTest, SaveThatFailsMidwayKeepsTheEarlierCopy) {
    MakeImage("big.png", 200); // its copy is far larger than the limit below
    MakeFile("big.png.bmp", "earlier copy");
    MakeImage("small.png", 1);

    const RunResult Result = Run(1000);
    EXPECT_EQ(Result.ExitCode, 1);
    const QStringList Errors = Result.Lines.filter("ERROR: Cannot convert " + Root() + "big.png: ");
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].endsWith("File too large")) << Errors[0].toStdString();
    EXPECT_EQ(Result.Lines.last(), "Converted 1 images to BMP format.");
    EXPECT_EQ(Contents("big.png.bmp"), "earlier copy");
    ExpectCopy("small.png", 1);
    EXPECT_EQ(FilesIn(""), QStringList({"big.png", "big.png.bmp", "small.png", "small.png.bmp"}))
        << "no temporary file stays behind";
}

TEST_F(PixmorphTest, EveryRunConvertsAgainAndReplacesTheCopies) {
    MakeImage("a.png");
    MakeImage("b.xpm", 3, "XPM");
    const RunResult First = Run();
    EXPECT_EQ(First.ExitCode, 0);
    EXPECT_EQ(First.Lines.last(), "Converted 2 images to BMP format.");

    MakeImage("a.png", 5);
    const RunResult Second = Run();
    EXPECT_EQ(Second.ExitCode, 0);
    EXPECT_EQ(Second.Lines, First.Lines);
    ExpectCopy("a.png", 5);
    ExpectCopy("b.xpm");
    EXPECT_EQ(FilesIn("").size(), 4) << "copies are not converted again";
}

// A link at the copy's name (to a picture outside the working folder, to nothing, to a
// folder) is replaced by the copy; what it leads to is left as it was.
TEST_F(PixmorphTest, CopyReplacesALinkAtItsNameAndLeavesItsTargetAlone) {
    QTemporaryDir Outside;
    const QString User = Outside.filePath("user.bmp");
    {
        QFile F(User);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("the user's own picture");
    }
    ASSERT_TRUE(QDir().mkdir(Outside.filePath("folder")));
    const struct {
        const char *Image;
        QString Target;
    } Cases[] = {
        {"file.png", User},
        {"nothing.png", Outside.filePath("missing.bmp")},
        {"folder.png", Outside.filePath("folder")},
    };
    for (const auto &Case : Cases) {
        MakeImage(Case.Image);
        ASSERT_TRUE(QFile::link(Case.Target, Root() + Case.Image + ".bmp"));
    }

    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Lines.last(), "Converted 3 images to BMP format.");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Image);
        EXPECT_FALSE(IsLink(QString(Case.Image) + ".bmp"));
        ExpectCopy(Case.Image);
    }
    QFile F(User);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "the user's own picture");
    EXPECT_EQ(QDir(Outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"folder", "user.bmp"}));
    EXPECT_TRUE(QDir(Outside.filePath("folder")).isEmpty());
}

// Every image is seen whatever bytes its name (or its folder's) holds: converted beside it
// under its own bytes, and named in the lines with each stray byte as \xNN.
TEST_F(PixmorphTest, NamesThatAreNotUtf8AreConvertedAndNamedReadably) {
    const QByteArray Root = QFile::encodeName(this->Root());
    ASSERT_EQ(::mkdir(QByteArray(Root + "sub\xfe").constData(), 0700), 0);
    QImage Image(3, 2, QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    for (int X = 0; X < 3; ++X)
        Image.setPixelColor(X, 1, Red);
    for (const char *Name : {"q\xff.png", "q\xfe.png", "sub\xfe/caf\xe9.png", "sub\xfe/pic\x01.xpm"}) {
        QFile File;
        const int Fd = ::open(QByteArray(Root + Name).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_TRUE(File.open(Fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        ASSERT_TRUE(Image.save(&File, QByteArray(Name).endsWith(".png") ? "PNG" : "XPM")) << Name;
    }

    const RunResult Result = Run();
    EXPECT_EQ(Result.ExitCode, 0);
    const QString R = this->Root();
    QStringList Expected =
        FolderLines({"Converting " + R + "q\\xFE.png", "Converting " + R + "q\\xFF.png"}, {});
    Expected << FolderLines({"Converting " + R + "sub\\xFE/caf\\xE9.png"},
                            {"Converting " + R + "sub\\xFE/pic\\x01.xpm"});
    Expected << "Converted 4 images to BMP format.";
    EXPECT_EQ(Result.Lines.mid(2), Expected);
    for (const char *Copy :
         {"q\xff.png.bmp", "q\xfe.png.bmp", "sub\xfe/caf\xe9.png.bmp", "sub\xfe/pic\x01.xpm.bmp"}) {
        SCOPED_TRACE(qv::ReadableFileName(Copy).toStdString());
        ExpectCopyData(RawContents(Copy));
    }
}

// A converter ended midway (killed while it writes a copy) leaves the temporary file of that
// write, under the form that deletions of the copy's name look for.
TEST_F(PixmorphTest, KilledWhileWritingItLeavesTheTemporaryThatDeletionsLookFor) {
    MakeImage("big.png", 200);
    const RunResult Result = Run(1000, false, true);
    EXPECT_EQ(Result.ExitCode, -1) << "ended by its signal";
    EXPECT_EQ(Result.Lines.last(), "Converting " + Root() + "big.png");
    const QStringList Left = FilesIn("");
    ASSERT_EQ(Left.size(), 2) << Left.join(' ').toStdString();
    EXPECT_EQ(Left[1], "big.png");
    EXPECT_TRUE(QDir::match(QStringList{qv::WriteTemporaryPattern("big.png.bmp")}, Left[0]))
        << Left[0].toStdString();
    EXPECT_TRUE(qv::IsWriteTemporaryOf(QFile::encodeName(Left[0]), "big.png.bmp")) << Left[0].toStdString();
}

// Quorvel starts the converter without arguments. Given any - a person asking for help, a
// version, a file name - it converts nothing: a user's own photo.png.bmp keeps its bytes
// and no file is written. It prints what it does and how it is used; --help (and -h) end
// with 0, anything else with 2 and one line on standard error that names the argument.
TEST_F(PixmorphTest, AnyArgumentConvertsNothingAndPrintsTheUsage) {
    MakeFolder("sub");
    MakeImage("photo.png");
    MakeImage("sub/graph.png");
    MakeFile("photo.png.bmp", "the user's own bitmap, not a copy of photo.png");
    const QStringList Before = FilesIn("") + FilesIn("sub");
    const struct {
        QStringList Arguments;
        int ExitCode;
        QString Error; // standard error
    } Cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"--help", "-h"}, 0, ""},
        {{"--version"},
         2,
         "Pixmorph: unknown argument \"--version\": it takes none, and converted nothing\r\n"},
        {{"photo.png"},
         2,
         "Pixmorph: unknown argument \"photo.png\": it takes none, and converted nothing\r\n"},
        {{"--help", "."}, 2, "Pixmorph: unknown argument \".\": it takes none, and converted nothing\r\n"},
        {{"-platform", "offscreen"},
         2,
         "Pixmorph: unknown argument \"-platform\": it takes none, and converted nothing\r\n"},
        {{""}, 2, "Pixmorph: unknown argument \"\": it takes none, and converted nothing\r\n"},
        {{"two\nlines"},
         2,
         "Pixmorph: unknown argument \"two\\x0Alines\": it takes none, and converted nothing\r\n"},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
        QProcess Process;
        Process.setWorkingDirectory(Root());
        Process.start(PIXMORPH_PROGRAM, Case.Arguments);
        ASSERT_TRUE(Process.waitForFinished(60000));
        EXPECT_EQ(Process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Process.exitCode(), Case.ExitCode);
        const QString Out = QString::fromUtf8(Process.readAllStandardOutput());
        EXPECT_TRUE(Out.startsWith("usage: Pixmorph\r\n")) << Out.toStdString();
        EXPECT_TRUE(Out.contains("\"x.png.bmp\"")) << Out.toStdString();
        EXPECT_FALSE(Out.contains("Converting")) << Out.toStdString();
        EXPECT_FALSE(Out.contains(QRegularExpression("[^\r]\n"))) << "every line ends in CR LF";
        EXPECT_EQ(QString::fromUtf8(Process.readAllStandardError()), Case.Error);
        EXPECT_EQ(Contents("photo.png.bmp"), "the user's own bitmap, not a copy of photo.png");
        EXPECT_EQ(FilesIn("") + FilesIn("sub"), Before) << "nothing written";
    }
}

} // namespace
