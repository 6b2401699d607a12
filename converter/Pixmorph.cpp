// Pixmorph: writes a BMP copy, drawn onto white, beside every PNG and XPM image of its
// working folder and of every folder below it: "x.png" gets the copy "x.png.bmp". It takes
// no arguments: given any, it prints its usage and converts nothing.
//
// An image that cannot be converted (cut short, damaged, larger than 8192 x 8192 pixels in
// all, or its copy not written) gets an "ERROR:" line and the others are still converted;
// the exit code is then 1. Copies are written through a temporary file, so a
// failed save leaves an earlier copy as it was, and replace whatever stands at their name:
// a link there is replaced, the file it leads to left alone.
//
// Every entry is seen whatever bytes its name holds; the lines show a name that is not valid
// UTF-8 with each stray byte as \xNN.
#include "converter/TreeScan.h"
#include "platform/core/ConsoleProgram.h"
#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"
#include "platform/image/Bitmap.h"
#include "platform/image/ImageLimit.h"
#include "platform/image/WholeImage.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

QList<QByteArray> FolderList;
QByteArray CurrentFolder;
int ConvertedCount = 0;
int FailedCount = 0;

void Print(const QString &Line = QString()) {
    static QTextStream Out(stdout);
    Out << Line << "\r\n";
    Out.flush();
}

void Fail(const QString &Path, const QString &Reason) {
    Print(QStringLiteral("ERROR: Cannot convert %1: %2").arg(Path, Reason));
    ++FailedCount;
}

// Owns the walker while folders are collected.
class TObj : public QObject {
  public:
    void AddFolder(QObject *Sender) {
        if (const auto *Scanner = qobject_cast<TTreeScanner *>(Sender))
            FolderList.append(Scanner->RawFileFound());
    }
};

void CollectFolders() {
    TObj Owner;
    auto *Scanner = new TTreeScanner(&Owner);
    Scanner->OnDirectoryFound = [&Owner](QObject *Sender) { Owner.AddFolder(Sender); };
    FolderList.clear();
    Scanner->StartSearch();
}

// Reads the image at Path (the system's bytes; Shown is how the lines name it) with the
// reader that Prepare sets up, draws it onto white and saves it as Path + ".bmp".
void ConvertImage(const QByteArray &Path, const QString &Shown,
                  const std::function<void(QImageReader &)> &Prepare) {
    const int Fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0) {
        Fail(Shown, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    QFile File;
    File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (const qv::ImageFlaw Flaw = qv::CheckImageWhole(File)) {
        Fail(Shown, QStringLiteral("the image ") + Flaw.Stated());
        return;
    }
    // Whatever its name, a run-length BMP is drawn by our own code: Qt's reader leaves the
    // pixels its stream skips as the memory held before.
    const auto Headers = qv::ReadBitmapHeaders(File);
    const bool RunLength = Headers && Headers->runLength;
    QImageReader Reader(&File);
    Prepare(Reader);
    if (const QString Beyond = qv::ImageBeyondLimit(Reader.size(), QStringLiteral("converted"));
        !Beyond.isEmpty()) {
        Fail(Shown, Beyond);
        return;
    }
    QImage Image;
    bool Read;
    QString Why;
    if (RunLength) {
        Image = qv::DrawRunLengthBitmap(File);
        Read = !Image.isNull();
        Why = QStringLiteral("not valid");
    } else {
        // The most bytes a pixel takes when read: 16-bit colour with alpha.
        const qv::ImageReadAllowance Allowance(8);
        Read = Reader.read(&Image);
        Why = Reader.errorString();
    }
    if (!Read) {
        Fail(Shown, Why);
        return;
    }
    QImage Copy(Image.size(), QImage::Format_RGB32);
    Copy.fill(Qt::white);
    {
        QPainter Painter(&Copy);
        Painter.drawImage(0, 0, Image);
    }
    try {
        QByteArray Bmp;
        qv::EncodeBitmap24(Copy, Bmp);
        qv::WriteFileAtomicRaw(Path + ".bmp", Bmp, qv::AtLink::Replace);
    } catch (const std::exception &E) {
        Fail(Shown, QString::fromLocal8Bit(E.what()));
        return;
    }
    ++ConvertedCount;
}

// The PNG loader goes by the file's content.
void ConvertPng(const QByteArray &Path, const QString &Shown) {
    ConvertImage(Path, Shown, [](QImageReader &Reader) { Reader.setDecideFormatFromContent(true); });
}

// The XPM loader is chosen by the file's extension.
void ConvertXpm(const QByteArray &Path, const QString &Shown) {
    ConvertImage(Path, Shown, [](QImageReader &Reader) {
        Reader.setFormat("xpm");
        Reader.setAutoDetectImageFormat(false);
    });
}

void ConvertFilesOfType(const QString &Extension) {
    const QString Type = Extension.toLower();
    if (Type != u"png" && Type != u"xpm")
        return;
    const TFileMask Mask(QStringLiteral("*.") + Type);
    QList<TFolderEntry> Matches;
    for (const TFolderEntry &Entry : ListFolder(CurrentFolder))
        if (!Entry.Folder && !Entry.System && Mask.Matches(Entry.Name))
            Matches.append(Entry);
    if (Matches.isEmpty()) {
        Print(QStringLiteral("No %1 images to convert.").arg(Type.toUpper()));
        return;
    }
    SortByName(Matches);
    for (const TFolderEntry &Entry : Matches) {
        const QByteArray Path = CurrentFolder + Entry.RawName;
        const QString Shown = qv::ReadableFileName(Path);
        Print(QStringLiteral("Converting ") + Shown);
        if (Type == u"png")
            ConvertPng(Path, Shown);
        else
            ConvertXpm(Path, Shown);
    }
}

void ConvertFolder() {
    Print(QStringLiteral("Starting to convert PNG images."));
    Print();
    ConvertFilesOfType(QStringLiteral("png"));
    Print();
    Print(QStringLiteral("Done converting PNG images."));
    Print();
    Print();
    Print(QStringLiteral("Starting to convert XPM images."));
    Print();
    ConvertFilesOfType(QStringLiteral("xpm"));
    Print();
    Print(QStringLiteral("Done converting XPM images."));
    Print();
    Print();
}

void ConvertAllFolders() {
    for (const QByteArray &Folder : FolderList) {
        CurrentFolder = Folder.endsWith('/') ? Folder : Folder + '/';
        ConvertFolder();
    }
}

// What it does and how it is used, for a person who gives it an argument.
constexpr char kUsage[] =
    "usage: Pixmorph\r\n"
    "Run without arguments in a folder, Pixmorph writes a BMP copy, drawn onto white, of every PNG\r\n"
    "and XPM image in that folder and in every folder below it that is not hidden: \"x.png\" gets\r\n"
    "the copy \"x.png.bmp\" beside it, replacing an earlier copy of that name. Quorvel runs it in\r\n"
    "img/ after each analysis whose graphs are PNG images. Given any argument, it converts nothing;\r\n"
    "--help (or -h) prints this text.\r\n"
    "Exit status: 0 every image converted, 1 an image that could not be converted (its ERROR: line\r\n"
    "names it), 2 an argument other than --help.\r\n";

// Quorvel starts the converter without arguments. An argument is a person asking what it does
// (or mistyping it), who must not have every image below the current folder converted and
// their copies replaced: the usage is printed, nothing converted. -1 when there is none.
int AnswerArguments(int argc, char **argv) {
    if (argc <= 1)
        return -1;
    for (int I = 1; I < argc; ++I) {
        const QByteArray Argument(argv[I]);
        if (Argument != "--help" && Argument != "-h") {
            std::fprintf(stderr,
                         "Pixmorph: unknown argument \"%s\": it takes none, and converted nothing\r\n",
                         qv::ReadableFileName(Argument).toUtf8().constData());
            std::fflush(stderr);
            std::fputs(kUsage, stdout);
            return 2;
        }
    }
    std::fputs(kUsage, stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (const int Status = AnswerArguments(argc, argv); Status >= 0)
        return Status;
    // Images are drawn off-screen; the console carries only the converter's own lines,
    // all written to standard output.
    qv::PrepareOffscreenConsoleProgram();
    qv::DropStandardError();
    QGuiApplication App(argc, argv);

    Print(QStringLiteral("Pixmorph"));
    Print(QStringLiteral("Quorvel image converter: BMP copies of PNG and XPM images"));
    try {
        CollectFolders();
        ConvertAllFolders();
    } catch (const std::exception &E) {
        Print(QStringLiteral("ERROR: Conversion aborted: %1").arg(QString::fromLocal8Bit(E.what())));
        ++FailedCount;
    }
    FolderList.clear();
    Print(QStringLiteral("Converted %1 images to BMP format.").arg(ConvertedCount));
    return FailedCount == 0 ? 0 : 1;
}
