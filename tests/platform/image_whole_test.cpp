// The check that an image file reaches as far as its header (BMP) or its chunks (PNG) say,
// on whole files, files cut at telling places, and files it leaves to their readers.
#include "platform/image/Bitmap.h"
#include "platform/image/WholeImage.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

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
    const QString reason = qv::ImageCutShort(buffer);
    EXPECT_EQ(buffer.pos(), 0) << "left at its start, for the reader";
    return reason;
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
