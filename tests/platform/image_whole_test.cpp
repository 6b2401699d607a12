// The check that an image file reaches as far as its header (BMP) or its chunks (PNG) say,
// on whole files, files cut at telling places, and files it leaves to their readers.
#include "platform/image/Bitmap.h"
#include "platform/image/WholeImage.h"

#include "platform/image/ImageLimit.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return data;
}

QImage Picture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 11, (x + y) * 3));
    return image.convertToFormat(format);
}

QString Check(const QByteArray &data)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(qMin(copy.size(), qsizetype(5)));
    const qv::ImageFlaw flaw = qv::CheckImageWhole(buffer);
    EXPECT_EQ(buffer.pos(), 0) << "left at its start, for the reader";
    EXPECT_EQ(flaw.kind, flaw.reason.isEmpty() ? qv::ImageFlaw::Whole : qv::ImageFlaw::CutShort);
    return flaw.reason;
}

struct Case {
    const char *name;
    QByteArray data;
    QString reason; // empty: whole, or left to the reader
};

template <size_t N> void ExpectReasons(const Case (&cases)[N])
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.data), c.reason);
    }
}

// The offset of the first chunk of the type in a PNG file.
qsizetype ChunkAt(const QByteArray &png, const char *type) { return png.indexOf(type) - 4; }

TEST(WholeImage, BitmapsAreJudgedByThePixelDataTheirHeaderDescribes)
{
    QByteArray rgb24;
    qv::EncodeBitmap24(Picture(5, 3), rgb24); // rows of 16 bytes: 54 + 48
    const QByteArray indexed = Encoded(Picture(6, 4, QImage::Format_Indexed8), "BMP");
    const quint32 indexedEnd = qFromLittleEndian<quint32>(indexed.constData() + 10) + 8 * 4;
    QByteArray topDown = rgb24;
    qToLittleEndian<qint32>(-3, topDown.data() + 22);
    QByteArray overstated = rgb24;
    qToLittleEndian<qint32>(0x7FFFFFFF, overstated.data() + 18);
    qToLittleEndian<qint32>(0x7FFFFFFF, overstated.data() + 22);

    const Case cases[] = {
        {"24-bit, whole", rgb24, ""},
        {"24-bit, one byte short", rgb24.left(101), "it has 101 of its 102 bytes"},
        {"24-bit, cut after two rows", rgb24.left(54 + 32), "it has 86 of its 102 bytes"},
        {"24-bit, with bytes after its data", rgb24 + "trailer", ""},
        {"rows stored top-down", topDown.left(90), "it has 90 of its 102 bytes"},
        {"8-bit with palette, whole", indexed, ""},
        {"8-bit with palette, cut in the palette", indexed.left(100),
         QStringLiteral("it has 100 of its %1 bytes").arg(indexedEnd)},
        {"cut inside the headers", rgb24.left(30), "it has 30 of its 54 bytes"},
        {"a size no file has", overstated, "it has 102 bytes, far fewer than its header says"},
    };
    ExpectReasons(cases);
    ASSERT_EQ(qsizetype(indexedEnd), indexed.size()) << "the fixture's own layout";
}

// A BMP file with the 40-byte info header (the 12-byte one of OS/2 when os2 is set): the
// headers, palette entries of 4 bytes (3 for OS/2) whose first byte is their index, then
// data. The offset field is the true start of data unless offsetField says otherwise.
struct BitmapFile {
    int width = 4, height = 3, bits = 8;
    quint32 compression = 0, colorsUsed = 0;
    int palette = 256;
    int masks = 0; // bytes of bit-field masks after the info header
    bool os2 = false;
    int infoSize = 0; // 0: 40, or 12 for OS/2; other sizes than 40, 64, 108 and 124 have OS/2 fields
    qint64 offsetField = -1;
    qint64 sizeField = -1; // the image-size field; -1: the data's size

    QByteArray Make(const QByteArray &data) const
    {
        const int infoSize = this->infoSize ? this->infoSize : os2 ? 12 : 40, entry = infoSize == 12 ? 3 : 4;
        const bool os2 = infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124;
        const int start = 14 + infoSize + masks + palette * entry;
        QByteArray file(start, '\0');
        uchar *p = reinterpret_cast<uchar *>(file.data());
        p[0] = 'B', p[1] = 'M';
        qToLittleEndian<quint32>(quint32(start + data.size()), p + 2);
        qToLittleEndian<quint32>(quint32(offsetField < 0 ? start : offsetField), p + 10);
        qToLittleEndian<quint32>(quint32(infoSize), p + 14);
        if (os2) {
            qToLittleEndian<quint16>(quint16(width), p + 18);
            qToLittleEndian<quint16>(quint16(height), p + 20);
            qToLittleEndian<quint16>(1, p + 22);
            qToLittleEndian<quint16>(quint16(bits), p + 24);
        } else {
            qToLittleEndian<qint32>(width, p + 18);
            qToLittleEndian<qint32>(height, p + 22);
            qToLittleEndian<quint16>(1, p + 26);
            qToLittleEndian<quint16>(quint16(bits), p + 28);
            qToLittleEndian<quint32>(compression, p + 30);
            qToLittleEndian<quint32>(quint32(sizeField < 0 ? data.size() : sizeField), p + 34);
            qToLittleEndian<quint32>(colorsUsed, p + 46);
        }
        if (masks) // 5-6-5
            for (const auto &[at, mask] : {std::pair{0, 0xF800u}, {4, 0x07E0u}, {8, 0x001Fu}})
                qToLittleEndian<quint32>(mask, p + 14 + infoSize + at);
        for (int i = 0; i < palette; ++i)
            p[14 + infoSize + masks + i * entry] = uchar(i);
        return file + data;
    }
};

// Rows of an uncompressed image, each byte the number of its row (counted from the file's
// first row) plus one.
QByteArray Rows(const BitmapFile &b)
{
    const int rowBytes = (b.width * b.bits + 31) / 32 * 4;
    QByteArray rows;
    for (int y = 0; y < qAbs(b.height); ++y)
        rows += QByteArray(rowBytes, char(y + 1));
    return rows;
}

TEST(WholeImage, BitmapPixelDataStartsWhereTheReaderTakesIt)
{
    // A hand-written header often gives 54 as the offset whatever follows the info header:
    // Qt's reader then takes the pixels after the palette, so the file must reach that far.
    BitmapFile at54; // 8-bit, 256 colours: pixels at 1078, rows of 4 bytes
    at54.offsetField = 54;
    BitmapFile at0 = at54;
    at0.offsetField = 0;
    BitmapFile used16 = at54;
    used16.palette = used16.colorsUsed = 16;
    BitmapFile os2 = at54;
    os2.os2 = true;
    os2.offsetField = 26;
    BitmapFile fourBit = at54;
    fourBit.bits = 4;
    fourBit.palette = 16;
    BitmapFile masked = at54; // 16-bit with its bit-field masks, no palette
    masked.bits = 16, masked.compression = 3, masked.masks = 12, masked.palette = 0;
    BitmapFile trueColour = at54; // a colour count without a palette: the reader reads none
    trueColour.bits = 24, trueColour.palette = 0, trueColour.colorsUsed = 5;
    BitmapFile beyond = at54; // an offset past the palette is followed
    beyond.offsetField = 14 + 40 + 1024 + 8;

    const QByteArray whole54 = at54.Make(Rows(at54)), whole0 = at0.Make(Rows(at0));
    const QByteArray whole16 = used16.Make(Rows(used16)), wholeOs2 = os2.Make(Rows(os2));
    const QByteArray wholeFour = fourBit.Make(Rows(fourBit)), wholeMasked = masked.Make(Rows(masked));
    const QByteArray wholeTrue = trueColour.Make(Rows(trueColour));
    const QByteArray wholeBeyond = beyond.Make(QByteArray(8, 'x') + Rows(beyond));
    const Case cases[] = {
        {"8-bit, offset 54, whole", whole54, ""},
        {"8-bit, offset 54, one byte short", whole54.chopped(1), "it has 1089 of its 1090 bytes"},
        {"8-bit, offset 54, short by its palette's size", whole54.chopped(1024),
         "it has 66 of its 1090 bytes"},
        {"8-bit, offset 0, short by two rows", whole0.chopped(8), "it has 1082 of its 1090 bytes"},
        {"16 colours used, offset 54, whole", whole16, ""},
        {"16 colours used, offset 54, one row short", whole16.chopped(4), "it has 126 of its 130 bytes"},
        {"OS/2 header, 3-byte entries, whole", wholeOs2, ""},
        {"OS/2 header, short by 700", wholeOs2.chopped(700), "it has 106 of its 806 bytes"},
        {"4-bit, offset 54, one row short", wholeFour.chopped(4), "it has 126 of its 130 bytes"},
        {"16-bit bit fields, offset 54, whole", wholeMasked, ""},
        {"16-bit bit fields, offset 54, short by its masks", wholeMasked.chopped(12),
         "it has 78 of its 90 bytes"},
        {"24-bit stating 5 colours, whole", wholeTrue, ""},
        {"offset past the palette, whole", wholeBeyond, ""},
        {"offset past the palette, one byte short", wholeBeyond.chopped(1), "it has 1097 of its 1098 bytes"},
    };
    ExpectReasons(cases);

    // The fixtures are read as the check reads them: the bottom row is the file's first.
    for (const QByteArray &data : {whole54, whole0, whole16, wholeOs2, wholeBeyond}) {
        const QImage image = QImage::fromData(data, "BMP");
        ASSERT_EQ(image.size(), QSize(4, 3));
        EXPECT_EQ(image.pixelIndex(0, 2), 1);
        EXPECT_EQ(image.pixelIndex(3, 0), 3);
    }
    const QImage masked16 = QImage::fromData(wholeMasked, "BMP");
    ASSERT_EQ(masked16.size(), QSize(4, 3));
    EXPECT_EQ(masked16.pixel(0, 2) & 0xFFFFFF, 0x002008u) << "0x0101 in 5-6-5 at the pixel start";
}

// An 8-bit run-length picture of 4 x 3, bottom row first: a run of four 5s; two 6s, a delta
// over one pixel, one 6; an absolute run of 1 2 3 (padded to an even length) and a run of
// one 4; the end of the bitmap.
const QByteArray kRle8Stream("\x04\x05"
                             "\x00\x00"
                             "\x02\x06\x00\x02\x01\x00\x01\x06"
                             "\x00\x00"
                             "\x00\x03\x01\x02\x03\x00\x01\x04"
                             "\x00\x01",
                             24);
// 4 bits, 7 x 2: a run of 7 pixels alternating 1 and 2; an absolute run of 3 4 5 6 7 (three
// bytes, padded to four) and a run of 10 and 11; the end.
const QByteArray kRle4Stream("\x07\x12"
                             "\x00\x00"
                             "\x00\x05\x34\x56\x70\x00\x02\xAB"
                             "\x00\x01",
                             14);

TEST(WholeImage, RunLengthBitmapsAreJudgedByWhereTheirStreamEnds)
{
    BitmapFile rle8;
    rle8.compression = 1;
    BitmapFile noSize = rle8; // a writer that leaves the size field 0
    noSize.sizeField = 0;
    BitmapFile sized8 = rle8; // the size of the whole stream, for files cut after it was written
    sized8.sizeField = kRle8Stream.size();
    BitmapFile at54 = rle8;
    at54.offsetField = 54;
    BitmapFile rle4;
    rle4.width = 7, rle4.height = 2, rle4.bits = 4, rle4.palette = 16, rle4.compression = 2;
    BitmapFile sized4 = rle4;
    sized4.sizeField = kRle4Stream.size();
    const qsizetype start8 = 14 + 40 + 1024, start4 = 14 + 40 + 64;

    QByteArray pastRow = kRle8Stream; // the first run is 5 pixels on a row of 4
    pastRow[0] = 5;
    QByteArray absolutePast = kRle8Stream; // the absolute run is 5 pixels long
    absolutePast[15] = 5;
    QByteArray pastLast = kRle8Stream; // a fourth row instead of the end
    pastLast.chop(2);
    pastLast += QByteArray("\x00\x00\x02\x07\x00\x01", 6);
    QByteArray deltaOut = kRle8Stream; // the delta moves three rows up
    deltaOut[9] = 3;
    QByteArray noEnd = kRle8Stream; // the end-of-bitmap marker damaged into an end of line
    noEnd[23] = 0;
    QByteArray stops = kRle8Stream; // the stream stops after its second row, its size stated
    stops.truncate(14);
    const auto cut = [](qsizetype has) {
        return QStringLiteral("it has %1 bytes and its run-length data ends before its end-of-bitmap marker")
            .arg(has);
    };
    const auto damaged = [](const char *what, qsizetype at) {
        return QStringLiteral("its run-length data at byte %1 %2").arg(at).arg(QLatin1String(what));
    };
    using qv::ImageFlaw;
    const struct {
        const char *name;
        QByteArray data;
        ImageFlaw::Kind kind;
        QString reason;
    } cases[] = {
        {"RLE8, whole", rle8.Make(kRle8Stream), ImageFlaw::Whole, ""},
        {"RLE8, whole, with bytes after its end", rle8.Make(kRle8Stream + "junk"), ImageFlaw::Whole, ""},
        {"RLE8, whole, size field 0", noSize.Make(kRle8Stream), ImageFlaw::Whole, ""},
        {"RLE8, offset 54, whole", at54.Make(kRle8Stream), ImageFlaw::Whole, ""},
        {"RLE4, whole", rle4.Make(kRle4Stream), ImageFlaw::Whole, ""},
        {"RLE8, cut before its end-of-bitmap marker", sized8.Make(kRle8Stream.chopped(2)),
         ImageFlaw::CutShort, cut(start8 + 22)},
        {"RLE8, cut in a run, size field 0", noSize.Make(kRle8Stream.left(1)), ImageFlaw::CutShort,
         cut(start8 + 1)},
        {"RLE8, cut in a delta", sized8.Make(kRle8Stream.left(8)), ImageFlaw::CutShort, cut(start8 + 8)},
        {"RLE8, cut in an absolute run", sized8.Make(kRle8Stream.left(17)), ImageFlaw::CutShort,
         cut(start8 + 17)},
        {"RLE8, offset 54, short by its palette's size", at54.Make(kRle8Stream).chopped(1024),
         ImageFlaw::CutShort, cut(start8 + 24 - 1024)},
        {"RLE4, cut in its absolute run's padding", sized4.Make(kRle4Stream.left(9)), ImageFlaw::CutShort,
         cut(start4 + 9)},
        {"RLE8, a run past the end of its row", rle8.Make(pastRow), ImageFlaw::Damaged,
         damaged("passes the end of a row", start8)},
        {"RLE8, an absolute run past the end of its row", rle8.Make(absolutePast), ImageFlaw::Damaged,
         damaged("passes the end of a row", start8 + 14)},
        {"RLE8, a row past its last", rle8.Make(pastLast), ImageFlaw::Damaged,
         damaged("goes on past its last row", start8 + 24)},
        {"RLE8, a delta out of the picture", rle8.Make(deltaOut), ImageFlaw::Damaged,
         damaged("goes on past its last row", start8 + 6)},
        {"RLE8, its last row ended by an end of line, no end-of-bitmap marker", rle8.Make(noEnd),
         ImageFlaw::Whole, ""},
        {"RLE8, stops after its second row", rle8.Make(stops), ImageFlaw::Damaged,
         QStringLiteral("its run-length data ends at byte %1 without an end-of-bitmap marker").arg(start8 + 14)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray copy = c.data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        const ImageFlaw flaw = qv::CheckImageWhole(buffer);
        EXPECT_EQ(flaw.kind, c.kind);
        EXPECT_EQ(flaw.reason, c.reason);
        EXPECT_EQ(buffer.pos(), 0);
    }

    // The whole ones are pictures that Qt's reader draws as described above (the pixel
    // the delta skips is left out: the reader leaves it as it comes).
    const int expected8[3][4] = {{1, 2, 3, 4}, {6, 6, -1, 6}, {5, 5, 5, 5}};
    for (const QByteArray &data : {cases[0].data, cases[3].data}) {
        const QImage picture = QImage::fromData(data, "BMP");
        ASSERT_EQ(picture.size(), QSize(4, 3));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (expected8[y][x] >= 0) {
                    EXPECT_EQ(picture.pixelIndex(x, y), expected8[y][x]) << x << ", " << y;
                }
    }
    const QImage picture4 = QImage::fromData(cases[4].data, "BMP");
    ASSERT_EQ(picture4.size(), QSize(7, 2));
    const int expected4[2][7] = {{3, 4, 5, 6, 7, 10, 11}, {1, 2, 1, 2, 1, 2, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(picture4.pixelIndex(x, y), expected4[y][x]) << x << ", " << y;
}

// Qt's BMP reader draws into a picture of its size and format handed to it, where it leaves
// the pixels the file does not give as they were: read once into zeros and once into ones,
// the pixels that differ are those it leaves as memory.
QImage ReadByQt(const QByteArray &data, QSize size, QImage::Format format, uchar before)
{
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image(size, format);
    std::memset(image.bits(), before, std::size_t(image.sizeInBytes()));
    if (!reader.read(&image))
        return QImage();
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), format) << "read into the picture handed to it";
    return image;
}

bool SameBytes(const QImage &a, const QImage &b, int x, int y)
{
    const int bytes = a.depth() / 8;
    return std::memcmp(a.constScanLine(y) + x * bytes, b.constScanLine(y) + x * bytes, std::size_t(bytes)) == 0;
}

// The picture the viewer and the stamp load, with the memory it may take first holding
// before.
QImage Load(const QString &path, QSize size, uchar before)
{
    {
        QImage old(size, QImage::Format_RGB32);
        std::memset(old.bits(), before, std::size_t(old.sizeInBytes()));
    }
    return qv::LoadBitmapFile(path);
}

TEST(WholeImage, BitmapsAreShownOnlyWithPixelsTheirFileGives)
{
    const QRgb W = qv::kUndrawnPixel, K = qRgb(0, 0, 0);
    const auto I = [](int index) { return qRgb(0, 0, index); }; // the fixtures' palette
    const QByteArray rows8 = Rows(BitmapFile{});

    BitmapFile info16; // the OS/2 fields, 4-byte palette entries after the 16 bytes
    info16.infoSize = 16;
    BitmapFile fields64; // 16-bit, bit fields: the masks follow the 64-byte header
    fields64.infoSize = 64, fields64.bits = 16, fields64.compression = 3, fields64.palette = 0;
    fields64.masks = 12;
    BitmapFile noMasks64 = fields64; // written as if the header held them: the offset at 78
    noMasks64.masks = 0;
    BitmapFile os2TopDown;
    os2TopDown.os2 = true, os2TopDown.height = -3;
    BitmapFile rle8;
    rle8.compression = 1;
    BitmapFile rle8TopDown16 = rle8; // 16 colours: index 200 has none
    rle8TopDown16.height = -3, rle8TopDown16.palette = rle8TopDown16.colorsUsed = 16;
    BitmapFile rle4;
    rle4.width = 7, rle4.height = 2, rle4.bits = 4, rle4.palette = 16, rle4.compression = 2;
    const auto B = [](std::initializer_list<int> bytes) {
        QByteArray b;
        for (int v : bytes)
            b += char(v);
        return b;
    };

    const struct {
        const char *name;
        QByteArray data;
        QString reason;                      // refused: the reason; empty: shown
        std::vector<std::vector<QRgb>> rows; // shown: its pixels from the top, when given
    } cases[] = {
        {"16-byte info header, whole", info16.Make(rows8), "", {}},
        {"16-byte info header, one byte short", info16.Make(rows8).chopped(1), "it has 1065 of its 1066 bytes", {}},
        {"64-byte header, bit fields after it", fields64.Make(Rows(fields64)), "", {}},
        {"64-byte header, bit fields, offset at where they belong", noMasks64.Make(Rows(noMasks64)),
         "it has 102 of its 114 bytes", {}},
        {"OS/2 header, rows top-down", os2TopDown.Make(rows8), "", {{I(1), I(1), I(1), I(1)}, {I(2), I(2), I(2), I(2)}, {I(3), I(3), I(3), I(3)}}},
        {"OS/2 header, rows top-down, one row short", os2TopDown.Make(rows8).chopped(4), "it has 802 of its 806 bytes", {}},
        {"RLE8, an early end-of-bitmap", rle8.Make(B({4, 5, 0, 1})), "", {{W, W, W, W}, {W, W, W, W}, {I(5), I(5), I(5), I(5)}}},
        {"RLE8, a move over pixels",
         rle8.Make(B({1, 5, 0, 2, 1, 1, 2, 7, 0, 0, 4, 8, 0, 1})), "",
         {{I(8), I(8), I(8), I(8)}, {W, W, I(7), I(7)}, {I(5), W, W, W}}},
        {"RLE8, a row ended early", rle8.Make(B({2, 5, 0, 0, 4, 6, 0, 0, 4, 7, 0, 1})), "",
         {{I(7), I(7), I(7), I(7)}, {I(6), I(6), I(6), I(6)}, {I(5), I(5), W, W}}},
        {"RLE8, its last row ended by an end of line, no end-of-bitmap",
         rle8.Make(B({4, 5, 0, 0, 4, 6, 0, 0, 4, 7, 0, 0})), "",
         {{I(7), I(7), I(7), I(7)}, {I(6), I(6), I(6), I(6)}, {I(5), I(5), I(5), I(5)}}},
        {"RLE8, top-down, a move, an index past its 16 colours",
         rle8TopDown16.Make(B({2, 5, 0, 2, 0, 1, 2, 200, 0, 1})), "",
         {{I(5), I(5), W, W}, {W, W, K, K}, {W, W, W, W}}},
        {"RLE4, a move over pixels", rle4.Make(B({3, 0x12, 0, 2, 2, 0, 2, 0x34, 0, 0, 0, 3, 0x56, 0x70, 0, 1})), "",
         {{I(5), I(6), I(7), W, W, W, W}, {I(1), I(2), I(1), W, W, I(3), I(4)}}},
    };

    QTemporaryDir dir;
    const QString path = dir.filePath("graph.bmp");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.data), c.reason);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.data);
        }
        // The fixture as Qt's reader draws it: every pixel of a file the check finds whole, bar
        // those a run-length stream skips; some memory for one it finds cut.
        QBuffer probe;
        probe.setData(c.data);
        probe.open(QIODevice::ReadOnly);
        const std::optional<qv::BitmapHeaders> headers = qv::ReadBitmapHeaders(probe);
        ASSERT_TRUE(headers);
        const QSize size(int(headers->width), int(headers->height));
        const QImage::Format format = headers->bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32;
        const QImage zeros = ReadByQt(c.data, size, format, 0), ones = ReadByQt(c.data, size, format, 0xFF);
        ASSERT_FALSE(zeros.isNull());
        ASSERT_FALSE(ones.isNull());
        int fromMemory = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                fromMemory += !SameBytes(zeros, ones, x, y);
        if (!c.reason.isEmpty()) {
            EXPECT_GT(fromMemory, 0);
            try {
                qv::LoadBitmapFile(path);
                ADD_FAILURE() << "shown";
            } catch (const std::runtime_error &e) {
                EXPECT_TRUE(QString::fromLocal8Bit(e.what()).endsWith("\" is cut short: " + c.reason)) << e.what();
            }
            continue;
        }
        if (!headers->runLength) {
            EXPECT_EQ(fromMemory, 0);
        }
        const QImage shown = Load(path, size, 0), again = Load(path, size, 0xFF);
        ASSERT_EQ(shown.size(), size);
        EXPECT_EQ(again, shown);
        const QImage drawn = zeros.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = SameBytes(zeros, ones, x, y) ? drawn.pixel(x, y) : W;
                EXPECT_EQ(shown.pixel(x, y), expected) << x << ", " << y;
                if (!c.rows.empty()) {
                    EXPECT_EQ(shown.pixel(x, y), c.rows[y][x]) << x << ", " << y;
                }
            }
    }
}

// Run with QT_IMAGEIO_MAXALLOC=1: Qt's readers would take no picture above 1 MB themselves.
TEST(WholeImage, BitmapsAreRefusedBySizeAloneWhateverQtsBoundOnMemory)
{
    ASSERT_EQ(QImageReader::allocationLimit(), 1) << "the test's environment";
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.bmp");
    const auto write = [&](const QByteArray &data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    QByteArray graph;
    qv::EncodeBitmap24(Picture(1024, 1024), graph); // 4 MB a picture
    ASSERT_TRUE(QImage::fromData(graph, "BMP").isNull()) << "refused by Qt's own bound";
    QByteArray topDown = graph; // the rows the other way: the picture upside down
    qToLittleEndian<qint32>(-1024, topDown.data() + 22);
    for (const auto &[data, flipped] : {std::pair{graph, false}, {topDown, true}}) {
        write(data);
        QImage shown;
        EXPECT_NO_THROW(shown = qv::LoadBitmapFile(path));
        ASSERT_EQ(shown.size(), QSize(1024, 1024));
        EXPECT_EQ(shown.pixel(5, flipped ? 1023 - 7 : 7), Picture(8, 8).pixel(5, 7));
    }

    // Refused by the size its headers give, whichever way its rows are stored, whole or not.
    BitmapFile huge;
    huge.width = 9000, huge.height = -9000, huge.bits = 24, huge.palette = 0;
    BitmapFile hugeOs2 = huge;
    hugeOs2.os2 = true, hugeOs2.height = 9000;
    for (const QByteArray &data : {huge.Make(QByteArray(100, 'x')), hugeOs2.Make(QByteArray(100, 'x'))}) {
        write(data);
        try {
            qv::LoadBitmapFile(path);
            ADD_FAILURE() << "shown";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromLocal8Bit(e.what())
                            .endsWith("\" is too large: the image is 9000 x 9000 pixels, more than the 67108864 "
                                      "pixels (8192 x 8192) shown"))
                << e.what();
        }
    }
}

TEST(WholeImage, PngsAreWalkedChunkByChunkUpToTheirEnd)
{
    const QByteArray png = Encoded(Picture(200, 100), "PNG");
    const qsizetype idat = ChunkAt(png, "IDAT"), iend = ChunkAt(png, "IEND");
    ASSERT_GT(idat, 8);
    ASSERT_EQ(iend + 12, png.size());
    QByteArray damagedLength = png;
    qToBigEndian<quint32>(0x80000000u, damagedLength.data() + idat);

    const Case cases[] = {
        {"whole", png, ""},
        {"cut after 300 bytes", png.left(300),
         QStringLiteral("it has 300 bytes and its IDAT chunk ends at byte %1").arg(iend)},
        {"IEND cut short", png.left(png.size() - 1),
         QStringLiteral("it has %1 bytes and its IEND chunk ends at byte %2").arg(png.size() - 1).arg(png.size())},
        {"IEND missing", png.left(iend), QStringLiteral("it has %1 bytes and ends before its IEND chunk").arg(iend)},
        {"signature only", png.left(8), "it has 8 bytes and ends before its IEND chunk"},
        {"a chunk length no chunk has: damage, left to the reader", damagedLength, ""},
    };
    ExpectReasons(cases);
    ASSERT_EQ(ChunkAt(png, "IDAT") + 12 + qFromBigEndian<quint32>(png.constData() + idat), iend)
        << "the fixture holds one IDAT chunk";
}

TEST(WholeImage, OtherContentIsLeftToItsReader)
{
    for (const QByteArray &data : {QByteArray(), QByteArray("not an image"), QByteArray("\x89PNG"),
                                   Encoded(Picture(4, 4), "XPM")})
        EXPECT_EQ(Check(data), "") << data.left(12).toStdString();
}

} // namespace
