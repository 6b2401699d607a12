// Pixmorph: writes a BMP copy, drawn onto white, beside every PNG and XPM image of its
// working folder and of every folder below it: "x.png" gets the copy "x.png.bmp".
//
// An image that cannot be converted gets an "ERROR:" line and the others are still
// converted; the exit code is then 1. Copies are written through a temporary file, so a
// failed save leaves an earlier copy as it was, and replace whatever stands at their name:
// a link there is replaced, the file it leads to left alone.
#include "converter/TreeScan.h"
#include "platform/core/ConsoleProgram.h"
#include "platform/image/Bitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

QStringList FolderList;
QString CurrentFolder;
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
            FolderList.append(Scanner->FileFound());
    }
};

void CollectFolders() {
    TObj Owner;
    auto *Scanner = new TTreeScanner(&Owner);
    Scanner->OnDirectoryFound = [&Owner](QObject *Sender) { Owner.AddFolder(Sender); };
    FolderList.clear();
    Scanner->StartSearch();
}

// Draws the image read by Reader onto white and saves it as Path + ".bmp".
void ConvertImage(const QString &Path, QImageReader &Reader) {
    QImage Image;
    if (!Reader.read(&Image)) {
        Fail(Path, Reader.errorString());
        return;
    }
    QImage Copy(Image.size(), QImage::Format_RGB32);
    Copy.fill(Qt::white);
    {
        QPainter Painter(&Copy);
        Painter.drawImage(0, 0, Image);
    }
    try {
        qv::SaveBitmapFile(Copy, Path + QStringLiteral(".bmp"), qv::AtLink::Replace);
    } catch (const std::exception &E) {
        Fail(Path, QString::fromLocal8Bit(E.what()));
        return;
    }
    ++ConvertedCount;
}

// The PNG loader goes by the file's content.
void ConvertPng(const QString &Path) {
    QImageReader Reader(Path);
    Reader.setDecideFormatFromContent(true);
    ConvertImage(Path, Reader);
}

// The XPM loader is chosen by the file's extension.
void ConvertXpm(const QString &Path) {
    QImageReader Reader(Path, "xpm");
    Reader.setAutoDetectImageFormat(false);
    ConvertImage(Path, Reader);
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
        const QString Path = CurrentFolder + Entry.Name;
        Print(QStringLiteral("Converting ") + Path);
        if (Type == u"png")
            ConvertPng(Path);
        else
            ConvertXpm(Path);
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
    for (const QString &Folder : FolderList) {
        CurrentFolder = Folder.endsWith(u'/') ? Folder : Folder + u'/';
        ConvertFolder();
    }
}

} // namespace

int main(int argc, char **argv) {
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
