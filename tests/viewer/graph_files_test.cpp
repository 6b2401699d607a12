// Graph files as the viewer's load and the notice stamp read them: graphs up to the size the
// converter writes, one beyond it, and files cut or damaged where their header alone does
// not show it.
#include "ViewerFixture.h"

#include "platform/image/Bitmap.h"
#include "platform/image/WholeImage.h"

#include <QFile>
#include <QtEndian>
#include <functional>
#include <sys/stat.h>

namespace {

const QColor kRed(255, 0, 0);

// A white graph with a red top-left pixel, written as the converter writes its copies.
void WriteWhiteGraph(const QString &path, int width, int height)
{
    QByteArray data;
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setPixelColor(0, 0, kRed);
        qv::EncodeBitmap24(image, data);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// The 54 bytes of a BMP file's headers.
QByteArray Headers(int width, int height, int bits, quint32 compression, quint32 offset, quint32 fileSize,
                   quint32 imageSize)
{
    QByteArray h(54, '\0');
    uchar *p = reinterpret_cast<uchar *>(h.data());
    p[0] = 'B', p[1] = 'M';
    qToLittleEndian<quint32>(fileSize, p + 2);
    qToLittleEndian<quint32>(offset, p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(quint16(bits), p + 28);
    qToLittleEndian<quint32>(compression, p + 30);
    qToLittleEndian<quint32>(imageSize, p + 34);
    return h;
}

// A grey-scale palette of 256 entries.
QByteArray GreyPalette()
{
    QByteArray palette(1024, '\0');
    for (int i = 0; i < 256; ++i)
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = char(i);
    return palette;
}

// A 24-bit graph of width x height whose pixels are not written: the file has its full
// size, with a hole where the pixels would be.
void WriteHollowGraph(const QString &path, int width, int height)
{
    const qint64 rowBytes = (qint64(width) * 3 + 3) & ~qint64(3), pixelBytes = rowBytes * height;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Headers(width, height, 24, 0, 54, quint32(54 + pixelBytes), quint32(pixelBytes)));
    ASSERT_TRUE(file.resize(54 + pixelBytes));
}

// An 8-bit graph of 875 x 647 whose offset field says 54, as hand-written modules give it:
// the pixels follow its palette. cut: bytes missing at its end.
void WriteIndexedGraph(const QString &path, int cut)
{
    const int width = 875, height = 647, rowBytes = 876;
    QByteArray rows(qsizetype(rowBytes) * height, char(255));
    const QByteArray file = Headers(width, height, 8, 0, 54, quint32(54 + 1024 + rows.size()), 0) +
                            GreyPalette() + rows;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file.chopped(cut));
}

// An 8-bit run-length graph of 875 x 647, all white; edit may change its stream, sizeField
// states the stream's size (0, as some writers leave it, by default).
void WriteRunLengthGraph(const QString &path, const std::function<void(QByteArray &)> &edit = {},
                         bool sizeField = false)
{
    const int width = 875, height = 647;
    QByteArray stream;
    for (int y = 0; y < height; ++y)
        stream += QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\x6E\xFF\x00\x00", 10); // 255 + 255 + 255 + 110
    stream += QByteArray("\x00\x01", 2);
    const quint32 streamSize = quint32(stream.size());
    if (edit)
        edit(stream);
    const QByteArray file = Headers(width, height, 8, 1, 54 + 1024, quint32(54 + 1024 + stream.size()),
                                    sizeField ? streamSize : 0) +
                            GreyPalette() + stream;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
}

// A 24-bit graph of 875 x 647 with the 16-bit fields of the OS/2 header in an info header of
// infoSize bytes, its rows top-down when topDown; cut: bytes missing at its end.
void WriteOs2Graph(const QString &path, quint32 infoSize, bool topDown, int cut)
{
    const int width = 875, height = 647, rowBytes = 2628;
    QByteArray file(14 + infoSize, '\0');
    uchar *p = reinterpret_cast<uchar *>(file.data());
    p[0] = 'B', p[1] = 'M';
    qToLittleEndian<quint32>(quint32(file.size() + rowBytes * height), p + 2);
    qToLittleEndian<quint32>(quint32(file.size()), p + 10);
    qToLittleEndian<quint32>(infoSize, p + 14);
    qToLittleEndian<qint16>(qint16(width), p + 18);
    qToLittleEndian<qint16>(qint16(topDown ? -height : height), p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint16>(24, p + 24);
    file += QByteArray(qsizetype(rowBytes) * height, char(255));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file.chopped(cut));
}

// Whether the rectangle holds pure blue pixels, and the strip left of it none that are not white.
bool HasNoticeIn(const QImage &image, const QRect &band)
{
    bool blue = false;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = 0; x < band.left(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
        for (int x = band.left(); x <= band.right(); ++x)
            blue = blue || (image.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    }
    return blue;
}

struct FileId {
    ino_t inode = 0;
    off_t size = -1;
    bool operator==(const FileId &) const = default;
};
FileId IdOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? FileId{st.st_ino, st.st_size} : FileId{};
}

using GraphFilesTest = ViewerFixture;

TEST_F(GraphFilesTest, ViewerAndStampReadGraphsUpToTheConvertersLimitAndSayWhyOthersAreRefused)
{
    const QString name = QStringLiteral("QV_UDRE_PRN001_1.bmp"), path = QStringLiteral("img/") + name;
    const qsizetype rleStart = 1078; // the stream follows the headers and the palette
    const auto widerRow = [](QByteArray &stream) { stream[10 * 300 + 6] = char(112); };
    const struct {
        const char *name;
        std::function<void()> write;
        QSize size;     // read: its size
        QString reason; // refused: the end of the message
        QPoint undrawn = {-1, -1}; // read: a pixel its file leaves undrawn, white
    } cases[] = {
        {"8000 x 6000", [&] { WriteWhiteGraph(path, 8000, 6000); }, QSize(8000, 6000), ""},
        {"6000 x 6000", [&] { WriteWhiteGraph(path, 6000, 6000); }, QSize(6000, 6000), ""},
        {"8193 x 8192, just beyond the limit", [&] { WriteHollowGraph(path, 8193, 8192); }, QSize(),
         "\" is too large: the image is 8193 x 8192 pixels, more than the 67108864 pixels (8192 x 8192) "
         "shown"},
        {"8-bit, offset 54, whole", [&] { WriteIndexedGraph(path, 0); }, QSize(875, 647), ""},
        {"8-bit, offset 54, short by its palette's size", [&] { WriteIndexedGraph(path, 1024); }, QSize(),
         "\" is cut short: it has 566826 of its 567850 bytes"},
        {"8-bit, offset 54, short by one byte", [&] { WriteIndexedGraph(path, 1); }, QSize(),
         "\" is cut short: it has 567849 of its 567850 bytes"},
        {"run-length, whole", [&] { WriteRunLengthGraph(path); }, QSize(875, 647), ""},
        {"run-length, whole, stating its size", [&] { WriteRunLengthGraph(path, {}, true); }, QSize(875, 647),
         ""},
        {"run-length, cut", [&] { WriteRunLengthGraph(path, [](QByteArray &s) { s.truncate(3005); }); },
         QSize(),
         QStringLiteral("\" is cut short: it has %1 bytes and its run-length data ends before its "
                        "end-of-bitmap marker")
             .arg(rleStart + 3005)},
        {"run-length, damaged: row 300 runs 877 pixels", [&] { WriteRunLengthGraph(path, widerRow, true); },
         QSize(),
         QStringLiteral("\" is damaged: its run-length data at byte %1 passes the end of a row")
             .arg(rleStart + 10 * 300 + 6)},
        {"run-length, its bottom 40 rows skipped by a move",
         [&] {
             // The rows drawn grey, so that only the undrawn pixels' own colour makes them white.
             WriteRunLengthGraph(path, [](QByteArray &s) {
                 s = QByteArray("\x00\x02\x00\x28", 4) + s.mid(10 * 40);
                 for (qsizetype row = 4; row + 10 <= s.size(); row += 10)
                     for (int index : {1, 3, 5, 7})
                         s[row + index] = '\x80';
             });
         },
         QSize(875, 647), "", QPoint(0, 646)},
        {"run-length, its last row ended by an end of line, no end-of-bitmap",
         [&] { WriteRunLengthGraph(path, [](QByteArray &s) { s.chop(2); }); }, QSize(875, 647), ""},
        {"OS/2 header, rows top-down", [&] { WriteOs2Graph(path, 12, true, 0); }, QSize(875, 647), ""},
        {"16-byte info header, one row short", [&] { WriteOs2Graph(path, 16, false, 2628); }, QSize(),
         "\" is cut short: it has 1697718 of its 1700346 bytes"},
        {"9000 x 9000, rows top-down",
         [&] {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(Headers(9000, -9000, 24, 0, 54, 0, 0) + QByteArray(1000, '\0'));
         },
         QSize(),
         "\" is too large: the image is 9000 x 9000 pixels, more than the 67108864 pixels (8192 x 8192) shown"},
    };

    WriteWhiteGraph(QStringLiteral("img/QV_UDRE_PRN002_1.bmp"), 40, 30);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.write());
        // The viewer: shown, or refused with the reason, the earlier graph still shown.
        Item("N0021")->Click();
        ASSERT_EQ(viewer->Img->Picture().Width(), 40);
        ui_.errors.clear();
        Item("N0011")->Click();
        if (c.size.isValid()) {
            EXPECT_EQ(ui_.errors, QStringList());
            EXPECT_EQ(viewer->Img->Picture().Image().size(), c.size);
            EXPECT_EQ(viewer->Caption(), "UDRE & FCs for PRN 001");
            if (c.undrawn.x() >= 0) {
                EXPECT_EQ(viewer->Img->Picture().Image().pixel(c.undrawn), qv::kUndrawnPixel);
                EXPECT_EQ(viewer->Img->Picture().Image().pixel(0, 0), qRgb(0x80, 0x80, 0x80));
            }
        } else {
            EXPECT_EQ(ui_.errors.size(), 1);
            const QString error = ui_.errors.value(0);
            // The box ends the message with a full stop.
            EXPECT_TRUE(error.endsWith("img/" + name + c.reason + ".")) << error.toStdString();
            EXPECT_EQ(viewer->Img->Picture().Width(), 40);
        }
        viewer->Img->Clear();

        // The stamp: the notice at the box's height, written over the graph; or the graph
        // left as it was and the failure named for the run.
        viewer->Img->resize(875, 647); // the graph box of the UDRE menu, which a run sets
        const FileId before = IdOf(path);
        if (c.size.isValid()) {
            EXPECT_NO_THROW(main->StampNotice(name));
            QImage stamped;
            EXPECT_NO_THROW(stamped = qv::LoadBitmapFile(path));
            EXPECT_EQ(stamped.size(), c.size);
            if (stamped.size() == c.size) {
                EXPECT_TRUE(HasNoticeIn(stamped, QRect(30, 647 - 25, 300, 20)));
                if (c.size.width() >= 6000) {
                    EXPECT_EQ(stamped.pixelColor(0, 0), kRed);
                }
                if (c.undrawn.x() >= 0) {
                    EXPECT_EQ(stamped.pixel(c.undrawn), qv::kUndrawnPixel);
                    EXPECT_EQ(stamped.pixel(0, 0), qRgb(0x80, 0x80, 0x80));
                }
            }
        } else {
            try {
                main->StampNotice(name);
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error &e) {
                const QString what = QString::fromLocal8Bit(e.what());
                EXPECT_TRUE(what.startsWith("cannot stamp the notice onto img/" + name + ": ")) << e.what();
                EXPECT_TRUE(what.endsWith("img/" + name + c.reason)) << e.what();
            }
            EXPECT_EQ(IdOf(path), before);
        }
        AddCopyright->TempImage->Clear();
        QFile::remove(path);
    }
    EXPECT_EQ(StatusLines(), QStringList());
}

} // namespace
