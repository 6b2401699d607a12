#include "platform/image/Bitmap.h"

#include "platform/core/FileWrite.h"
#include "platform/image/ImageLimit.h"
#include "platform/image/WholeImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// The format Qt's BMP reader gives the picture of the file. The reader names none for rows
// stored top-down: it is asked about the same headers with the rows the other way.
QImage::Format ReaderFormat(QIODevice &file, const BitmapHeaders &headers)
{
    if (!headers.topDown) {
        QImageReader reader(&file, "bmp");
        reader.setAutoDetectImageFormat(false);
        const QImage::Format format = reader.imageFormat();
        file.seek(0);
        return format;
    }
    // The headers and the masks that may follow them; the height is 32 bits in the Windows
    // headers, 16 in the OS/2 one that any other size is read as.
    const qint64 infoSize = headers.headersEnd - 14;
    const bool windows = infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;
    QByteArray head = file.peek(windows ? headers.headersEnd + 12 : 14 + 12);
    file.seek(0);
    if (head.size() < (windows ? 54 : 26))
        return QImage::Format_Invalid;
    if (windows)
        qToLittleEndian<qint32>(qint32(headers.height), head.data() + 22);
    else
        qToLittleEndian<qint16>(qint16(headers.height), head.data() + 20);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.imageFormat();
}

} // namespace

QImage LoadBitmapFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
    // Every graph the converter writes is read; a larger one is refused by the size its
    // headers give, whole or not, before any memory is taken for it.
    const std::optional<BitmapHeaders> headers = ReadBitmapHeaders(file);
    if (headers)
        if (const QString beyond = ImageBeyondLimit(headers->width, headers->height, QStringLiteral("shown"));
            !beyond.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Bitmap image \"%1\" is too large: %2").arg(path, beyond).toStdString());
    // A cut file, or a damaged run-length stream, would read as a picture whose missing rows
    // are left as the memory held before.
    if (const ImageFlaw flaw = CheckImageWhole(file))
        throw std::runtime_error(
            QStringLiteral("Bitmap image \"%1\" %2").arg(path, flaw.Stated()).toStdString());
    // Only BMP content whose headers Qt's reader takes is read: a PNG named .bmp is no bitmap.
    const auto notValid = [&] {
        return std::runtime_error(QStringLiteral("Bitmap image is not valid: \"%1\"").arg(path).toStdString());
    };
    if (!headers)
        throw notValid();
    QImage image;
    if (headers->runLength) {
        // Qt's reader leaves the pixels a stream skips as the memory held before.
        image = DrawRunLengthBitmap(file);
    } else {
        // Read into a picture taken here, filled, of the size and format the reader gives:
        // it draws every pixel of a whole file into it, and takes no memory of its own, so
        // its bound on memory (QT_IMAGEIO_MAXALLOC among others) does not refuse a graph
        // within the converter's limit.
        const QImage::Format format = ReaderFormat(file, *headers);
        if (format != QImage::Format_Invalid) {
            image = QImage(int(headers->width), int(headers->height), format);
            if (image.isNull())
                throw notValid();
            image.fill(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ? kUndrawnPixel : 0);
        }
        QImageReader reader(&file, "bmp");
        reader.setAutoDetectImageFormat(false);
        // Should the reader take a picture of its own all the same, the BMP reader gives at
        // most four bytes a pixel (32-bit colour).
        const ImageReadAllowance allowance(4);
        if (!reader.read(&image))
            image = QImage();
    }
    if (image.isNull())
        throw notValid();
    return image;
}

void SaveBitmapFile(const QImage &image, const QString &path, AtLink atLink)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (image.isNull() || !writer.write(image))
        throw std::runtime_error(QStringLiteral("Cannot write bitmap \"%1\"").arg(path).toStdString());
    WriteFileAtomic(path, data, atLink);
}

namespace {

constexpr qsizetype kHeaderBytes24 = 14 + 40;

qsizetype RowBytes24(int width) { return (qsizetype(width) * 3 + 3) & ~qsizetype(3); }

// The image as the 24-bit encoding reads it.
QImage Rgb32(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// The file and info headers of the 24-bit BMP file of rgb, at out.
void EncodeHeader24(const QImage &rgb, uchar *out)
{
    const int width = rgb.width(), height = rgb.height();
    const qsizetype pixelBytes = RowBytes24(width) * height;
    std::memset(out, 0, kHeaderBytes24);
    auto put16 = [&](qsizetype at, quint16 v) { qToLittleEndian(v, out + at); };
    auto put32 = [&](qsizetype at, quint32 v) { qToLittleEndian(v, out + at); };
    out[0] = 'B', out[1] = 'M';
    put32(2, quint32(kHeaderBytes24 + pixelBytes));
    put32(10, quint32(kHeaderBytes24));
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(pixelBytes));
    // As Qt writes them: the image's resolution, 72 dpi when it has none.
    put32(38, quint32(rgb.dotsPerMeterX() ? rgb.dotsPerMeterX() : 2834));
    put32(42, quint32(rgb.dotsPerMeterY() ? rgb.dotsPerMeterY() : 2834));
}

// The rows [first, first + count) of the file's pixel data of rgb, at out. The file holds
// the rows bottom-up, blue green red, each padded with zeros to four bytes.
void EncodeRows24(const QImage &rgb, int first, int count, uchar *out)
{
    const int width = rgb.width(), height = rgb.height();
    const qsizetype rowBytes = RowBytes24(width);
    // Four pixels (0x00RRGGBB once the unused byte is masked off) make three little-endian
    // words.
    for (int y = first; y < first + count; ++y) {
        const QRgb *pixel = reinterpret_cast<const QRgb *>(rgb.constScanLine(height - 1 - y));
        uchar *row = out + rowBytes * (y - first);
        int x = 0;
        for (; x + 4 <= width; x += 4, row += 12) {
            const quint32 p0 = pixel[x] & 0xFFFFFF, p1 = pixel[x + 1] & 0xFFFFFF;
            const quint32 p2 = pixel[x + 2] & 0xFFFFFF, p3 = pixel[x + 3] & 0xFFFFFF;
            qToLittleEndian(quint32(p0 | p1 << 24), row);
            qToLittleEndian(quint32(p1 >> 8 | p2 << 16), row + 4);
            qToLittleEndian(quint32(p2 >> 16 | p3 << 8), row + 8);
        }
        for (; x < width; ++x) {
            *row++ = uchar(qBlue(pixel[x]));
            *row++ = uchar(qGreen(pixel[x]));
            *row++ = uchar(qRed(pixel[x]));
        }
        std::memset(row, 0, std::size_t(rowBytes - qsizetype(width) * 3));
    }
}

} // namespace

void EncodeBitmap24(const QImage &image, QByteArray &data)
{
    const QImage rgb = Rgb32(image);
    data.resize(kHeaderBytes24 + RowBytes24(rgb.width()) * rgb.height());
    uchar *out = reinterpret_cast<uchar *>(data.data());
    EncodeHeader24(rgb, out);
    EncodeRows24(rgb, 0, rgb.height(), out + kHeaderBytes24);
}

void SaveBitmapFileInParts(const QImage &image, const QString &path, AtLink atLink)
{
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Cannot write bitmap \"%1\"").arg(path).toStdString());
    const QImage rgb = Rgb32(image);
    const qsizetype rowBytes = RowBytes24(rgb.width());
    const int rowsAPart = int(qBound(qsizetype(1), kBitmapPartBytes / rowBytes, qsizetype(rgb.height())));
    QByteArray part(kHeaderBytes24, Qt::Uninitialized);
    EncodeHeader24(rgb, reinterpret_cast<uchar *>(part.data()));
    bool headerGiven = false;
    int next = 0;
    WriteFileAtomicInParts(
        path,
        [&]() -> QByteArrayView {
            if (!headerGiven) {
                headerGiven = true;
                return part;
            }
            const int count = qMin(rowsAPart, rgb.height() - next);
            if (count <= 0)
                return {};
            part.resize(rowBytes * count);
            EncodeRows24(rgb, next, count, reinterpret_cast<uchar *>(part.data()));
            next += count;
            return part;
        },
        atLink);
}

void SaveBitmapFile(const QImage &image, const QString &path, QByteArray &buffer, AtLink atLink)
{
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Cannot write bitmap \"%1\"").arg(path).toStdString());
    EncodeBitmap24(image, buffer);
    WriteFileAtomic(path, buffer, atLink);
}

void Bitmap::LoadFromFile(const QString &path) { image_ = LoadBitmapFile(path); }

void Bitmap::SaveToFile(const QString &path, AtLink atLink) const { SaveBitmapFile(image_, path, atLink); }

} // namespace qv
