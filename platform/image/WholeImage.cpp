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

constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// What a BMP file's headers say, as Qt's reader takes them.
struct BitmapLayout {
    qint64 headersEnd = 0; // the file header and the info header
    qint64 start = 0;      // where the reader takes the pixel data
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = kRgb;
};

// From the first 54 bytes of a BMP file (fewer for the 12-byte OS/2 info header); false when
// the headers say nothing that can be judged, as for an info header of a size that the
// reader does not know (the reader then decides).
bool ReadLayout(const uchar *h, qint64 got, BitmapLayout &b)
{
    const quint32 offset = qFromLittleEndian<quint32>(h + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    qint64 paletteEntries = 0, entryBytes = 4, masks = 0;
    if (infoSize == 12) { // the old OS/2 header: 16-bit sizes, no compression, 3-byte entries
        b.width = qFromLittleEndian<quint16>(h + 18);
        b.height = qFromLittleEndian<quint16>(h + 20);
        b.bits = qFromLittleEndian<quint16>(h + 24);
        entryBytes = 3;
        if (b.bits <= 8)
            paletteEntries = qint64(1) << b.bits;
    } else if ((infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124) && got >= 54) {
        b.width = qFromLittleEndian<qint32>(h + 18);
        b.height = qAbs(qint64(qFromLittleEndian<qint32>(h + 22))); // negative: rows top-down
        b.bits = qFromLittleEndian<quint16>(h + 28);
        b.compression = qFromLittleEndian<quint32>(h + 30);
        const quint32 colorsUsed = qFromLittleEndian<quint32>(h + 46);
        if (b.bits <= 8)
            paletteEntries = colorsUsed ? qint64(colorsUsed) : qint64(1) << b.bits;
        // Larger headers hold their masks themselves.
        if (infoSize == 40 && b.compression == kBitFields)
            masks = 12;
    } else {
        return false;
    }
    if (b.bits == 0 || b.bits > 32 || paletteEntries > 256) // the reader refuses these
        return false;
    b.headersEnd = 14 + qint64(infoSize);
    // The reader reads the masks and the palette right after the headers, then skips forward
    // to the offset the file header gives, never back: an offset that points inside the
    // palette (54 where a palette follows, a common slip) still has the pixels after it.
    b.start = qMax(qint64(offset), b.headersEnd + masks + paletteEntries * entryBytes);
    return true;
}

// Reads a file forward from one place, a block at a time.
class ByteSource {
public:
    ByteSource(QIODevice &file, qint64 size, qint64 at) : file_(file), size_(size), at_(at) {}
    // Fills out with the next count bytes; false (having read what there is) at the end.
    bool Next(uchar *out, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (next_ == end_ && !Refill())
                return false;
            out[i] = uchar(block_[next_++]);
        }
        return true;
    }
    bool Skip(qint64 count)
    {
        const qint64 buffered = qMin<qint64>(count, end_ - next_);
        next_ += int(buffered);
        count -= buffered;
        if (count == 0)
            return true;
        at_ += count;
        return at_ <= size_;
    }
    // The position in the file of the next byte.
    qint64 Position() const { return at_ - (end_ - next_); }

private:
    bool Refill()
    {
        if (at_ >= size_ || !file_.seek(at_))
            return false;
        const qint64 got = file_.read(block_, sizeof block_);
        if (got <= 0)
            return false;
        at_ += got;
        next_ = 0;
        end_ = int(got);
        return true;
    }

    QIODevice &file_;
    const qint64 size_;
    qint64 at_;
    char block_[64 * 1024];
    int next_ = 0, end_ = 0;
};

// Walks a run-length stream as the reader draws it: a count and a value, or after a 0 an
// escape (0 end of line, 1 end of bitmap, 2 a move right and up by the two bytes that
// follow, more: that many pixels stored as they are, padded to an even number of bytes).
ImageFlaw RunLengthFlaw(QIODevice &file, qint64 size, const BitmapLayout &b, quint32 statedSize)
{
    const auto damaged = [](qint64 at, const char *what) {
        const QString reason = QStringLiteral("its run-length data at byte %1 %2").arg(at);
        return ImageFlaw{ImageFlaw::Damaged, reason.arg(QLatin1String(what))};
    };
    const bool fourBits = b.compression == kRle4;
    if (b.width <= 0 || b.height == 0 || b.bits != (fourBits ? 4u : 8u)) // the reader refuses these
        return {};
    ByteSource in(file, size, b.start);
    qint64 x = 0, y = 0;
    for (;;) {
        const qint64 at = in.Position();
        uchar code[2];
        if (!in.Next(code, 2))
            break;
        if (code[0] > 0) { // a run of one value
            if (y >= b.height)
                return damaged(at, "goes on past its last row");
            x += code[0];
            if (x > b.width)
                return damaged(at, "passes the end of a row");
            continue;
        }
        if (code[1] == 1)
            return {};
        if (code[1] == 0) {
            if (y >= b.height)
                return damaged(at, "goes on past its last row");
            x = 0, ++y;
        } else if (code[1] == 2) {
            uchar move[2];
            if (!in.Next(move, 2))
                break;
            x += move[0], y += move[1];
            if (y > b.height)
                return damaged(at, "goes on past its last row");
            if (x > b.width)
                return damaged(at, "passes the end of a row");
        } else {
            if (y >= b.height)
                return damaged(at, "goes on past its last row");
            x += code[1];
            if (x > b.width)
                return damaged(at, "passes the end of a row");
            const qint64 bytes = fourBits ? (code[1] + 1) / 2 : code[1];
            if (!in.Skip((bytes + 1) & ~qint64(1)))
                break;
        }
    }
    // The file ends before the marker: cut, unless it holds all the stream its header states.
    if (statedSize && b.start + statedSize <= size)
        return {ImageFlaw::Damaged,
                QStringLiteral("its run-length data ends at byte %1 without an end-of-bitmap marker")
                    .arg(b.start + statedSize)};
    return {ImageFlaw::CutShort,
            QStringLiteral("it has %1 bytes and its run-length data ends before its end-of-bitmap marker")
                .arg(size)};
}

ImageFlaw BitmapFlaw(QIODevice &file, qint64 size)
{
    constexpr qint64 kHeaders = 14 + 40;
    uchar h[kHeaders] = {};
    const qint64 got = file.read(reinterpret_cast<char *>(h), kHeaders);
    if (got < 18)
        return {ImageFlaw::CutShort, HasOf(size, kHeaders)};
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    if (got < 14 + (infoSize == 12 ? 12 : 40))
        return {ImageFlaw::CutShort, HasOf(size, 14 + (infoSize == 12 ? 12 : 40))};
    BitmapLayout b;
    if (!ReadLayout(h, got, b))
        return {};
    if (b.headersEnd > size)
        return {ImageFlaw::CutShort, HasOf(size, b.headersEnd)};
    const quint32 statedSize = infoSize == 12 ? 0 : qFromLittleEndian<quint32>(h + 34);
    if (b.compression == kRle8 || b.compression == kRle4)
        return RunLengthFlaw(file, size, b, statedSize);
    if (b.compression != kRgb && b.compression != kBitFields && b.compression != kAlphaBitFields) {
        // Data of another kind has no size of its own but the one the header states.
        const qint64 end = statedSize ? b.start + statedSize : 0;
        return end > size ? ImageFlaw{ImageFlaw::CutShort, HasOf(size, end)} : ImageFlaw{};
    }
    if (b.width <= 0)
        return {};
    const qint64 rowBytes = (b.width * b.bits + 31) / 32 * 4;
    // A size beyond any file is said as such, not as a product that overflows.
    if (static_cast<long double>(rowBytes) * b.height + b.start > 9e18L)
        return {ImageFlaw::CutShort,
                QStringLiteral("it has %1 bytes, far fewer than its header says").arg(size)};
    const qint64 end = b.start + rowBytes * b.height;
    return end > size ? ImageFlaw{ImageFlaw::CutShort, HasOf(size, end)} : ImageFlaw{};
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

QString ImageFlaw::Stated() const
{
    return (kind == Damaged ? QStringLiteral("is damaged: ") : QStringLiteral("is cut short: ")) + reason;
}

ImageFlaw CheckImageWhole(QIODevice &file)
{
    const qint64 size = file.size();
    ImageFlaw flaw;
    if (file.seek(0)) {
        const QByteArray magic = file.peek(8);
        if (magic.startsWith("BM"))
            flaw = BitmapFlaw(file, size);
        else if (magic == QByteArrayLiteral("\x89PNG\r\n\x1a\n"))
            if (QString reason = PngCutShort(file, size); !reason.isEmpty())
                flaw = {ImageFlaw::CutShort, reason};
    }
    file.seek(0);
    return flaw;
}

} // namespace qv
