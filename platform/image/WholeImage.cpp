#include "platform/image/WholeImage.h"

#include <QIODevice>
#include <QtEndian>

#include <limits>

namespace qv {

namespace {

QString HasOf(qint64 has, qint64 needs)
{
    return QStringLiteral("it has %1 of its %2 bytes").arg(has).arg(needs);
}

// The bytes the pixel data of a BMP file ends at, from its headers; 0 when they say nothing
// that can be judged (the reader then decides).
qint64 BitmapEnd(const uchar *h, qint64 headerBytes)
{
    const quint32 offset = qFromLittleEndian<quint32>(h + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = 0, imageSize = 0;
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes, no compression
        width = qFromLittleEndian<quint16>(h + 18);
        height = qFromLittleEndian<quint16>(h + 20);
        bits = qFromLittleEndian<quint16>(h + 24);
    } else if (infoSize >= 40 && headerBytes >= 38) {
        width = qFromLittleEndian<qint32>(h + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(h + 22))); // negative: rows top-down
        bits = qFromLittleEndian<quint16>(h + 28);
        compression = qFromLittleEndian<quint32>(h + 30);
        imageSize = qFromLittleEndian<quint32>(h + 34);
    } else {
        return 0;
    }
    // Run-length data has no size of its own but the one the header states.
    constexpr quint32 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return imageSize ? qint64(offset) + imageSize : 0;
    if (width <= 0 || bits == 0 || bits > 32)
        return 0;
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    // A size beyond any file is said as such, not as a product that overflows.
    if (static_cast<long double>(rowBytes) * height + offset > 9e18L)
        return std::numeric_limits<qint64>::max();
    return qint64(offset) + rowBytes * height;
}

QString BitmapCutShort(QIODevice &file, qint64 size)
{
    constexpr qint64 kHeaders = 14 + 40;
    uchar h[kHeaders] = {};
    const qint64 got = file.read(reinterpret_cast<char *>(h), kHeaders);
    if (got < 18)
        return HasOf(size, 14 + 40);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    const qint64 headersEnd = 14 + (infoSize == 12 ? 12 : 40);
    if (got < headersEnd)
        return HasOf(size, headersEnd);
    const qint64 end = BitmapEnd(h, got);
    if (end == std::numeric_limits<qint64>::max())
        return QStringLiteral("it has %1 bytes, far fewer than its header says").arg(size);
    return end > size ? HasOf(size, end) : QString();
}

QString PngCutShort(QIODevice &file, qint64 size)
{
    // After the 8-byte signature, each chunk is its length (big-endian), its type, its data
    // and a 4-byte check sum; the last is IEND.
    qint64 at = 8;
    for (;;) {
        uchar head[8];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(head), 8) != 8)
            return QStringLiteral("it has %1 bytes and ends before its IEND chunk").arg(size);
        const quint32 length = qFromBigEndian<quint32>(head);
        if (length > 0x7FFFFFFFu)
            return QString(); // damaged, not cut: the reader says so
        const QString type = QString::fromLatin1(reinterpret_cast<const char *>(head + 4), 4);
        const qint64 end = at + 12 + qint64(length);
        if (end > size)
            return QStringLiteral("it has %1 bytes and its %2 chunk ends at byte %3").arg(size).arg(type).arg(end);
        if (type == u"IEND")
            return QString();
        at = end;
    }
}

} // namespace

QString ImageCutShort(QIODevice &file)
{
    const qint64 size = file.size();
    QString reason;
    if (file.seek(0)) {
        const QByteArray magic = file.peek(8);
        if (magic.startsWith("BM"))
            reason = BitmapCutShort(file, size);
        else if (magic == QByteArrayLiteral("\x89PNG\r\n\x1a\n"))
            reason = PngCutShort(file, size);
    }
    file.seek(0);
    return reason;
}

} // namespace qv
