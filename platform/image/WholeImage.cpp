#include "platform/image/WholeImage.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <climits>

namespace qv {

namespace {

QString HasOf(qint64 has, qint64 needs)
{
    return QStringLiteral("it has %1 of its %2 bytes").arg(has).arg(needs);
}

constexpr quint32 kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// What a BMP file's headers say, as Qt's reader takes them.
struct BitmapLayout {
    qint64 headersEnd = 0; // the file header and the info header
    qint64 paletteAt = 0;  // after the bit-field masks that follow some info headers
    qint64 paletteEntries = 0, entryBytes = 4;
    qint64 start = 0; // where the reader takes the pixel data
    qint64 width = 0, height = 0;
    bool topDown = false;
    quint32 bits = 0, compression = kRgb;
    quint32 statedSize = 0; // the image-size field of the Windows header; 0 when none
};

// The reader takes these info header sizes as the Windows header, and any other size, even
// one shorter than 12 bytes, as the old 12-byte OS/2 header.
bool WindowsHeader(quint32 infoSize)
{
    return infoSize == 40 || infoSize == 64 || infoSize == 108 || infoSize == 124;
}

// The bytes of a file that its layout is read from: the file header and the fields of its
// info header that the reader reads.
qint64 FieldsEnd(quint32 infoSize) { return WindowsHeader(infoSize) ? 14 + 40 : 14 + 12; }

// From the first FieldsEnd bytes of a BMP file; false when the reader refuses the headers
// (the reader then says so).
bool ReadLayout(const uchar *h, BitmapLayout &b)
{
    const quint32 offset = qFromLittleEndian<quint32>(h + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(h + 14);
    qint64 height = 0, masks = 0;
    if (WindowsHeader(infoSize)) {
        b.width = qFromLittleEndian<qint32>(h + 18);
        height = qFromLittleEndian<qint32>(h + 22); // negative: rows top-down
        b.bits = qFromLittleEndian<quint16>(h + 28);
        b.compression = qFromLittleEndian<quint32>(h + 30);
        b.statedSize = qFromLittleEndian<quint32>(h + 34);
        const quint32 colorsUsed = qFromLittleEndian<quint32>(h + 46);
        if (b.bits <= 8)
            b.paletteEntries = colorsUsed ? qint64(colorsUsed) : qint64(1) << b.bits;
        // The 40 and 64-byte headers have their masks after them; the larger ones hold them.
        if (b.compression == kBitFields && infoSize <= 64)
            masks = 12;
    } else { // 16-bit signed sizes, no compression, 3-byte palette entries after 12 bytes only
        b.width = qFromLittleEndian<qint16>(h + 18);
        height = qFromLittleEndian<qint16>(h + 20);
        b.bits = qFromLittleEndian<quint16>(h + 24);
        b.entryBytes = infoSize == 12 ? 3 : 4;
        if (b.bits <= 8)
            b.paletteEntries = qint64(1) << b.bits;
    }
    const quint32 bits = b.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const quint32 c = b.compression;
    if (!(c == kRgb || (c == kRle8 && bits == 8) || (c == kRle4 && bits == 4) ||
          (c == kBitFields && (bits == 16 || bits == 32))))
        return false;
    if (b.width <= 0 || height == 0 || b.paletteEntries > 256)
        return false;
    b.topDown = height < 0;
    b.height = qAbs(height);
    b.headersEnd = 14 + qint64(infoSize);
    // The reader reads the masks and the palette right after the info header, then skips
    // forward to the offset the file header gives, never back: an offset that points inside
    // the palette (54 where a palette follows, a common slip) still has the pixels after it.
    b.paletteAt = b.headersEnd + masks;
    b.start = qMax(qint64(offset), b.paletteAt + b.paletteEntries * b.entryBytes);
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

// Takes nothing from a run-length stream but its shape: the check alone.
struct NoDrawing {
    static constexpr bool kDraws = false;
    void Run(qint64, qint64, int, uchar) {}
    void Stored(qint64, qint64, int, const uchar *) {}
};

// Walks a run-length stream as the reader draws it: a count and a value, or after a 0 an
// escape (0 end of line, 1 end of bitmap, 2 a move right and up by the two bytes that
// follow, more: that many pixels stored as they are, padded to an even number of bytes).
// Hands each run of pixels that lies within the picture to draw, at its column and its row
// counted from the file's first; a run that would leave the picture is damage, and drawing
// stops there.
template <class Draw> ImageFlaw WalkRunLength(QIODevice &file, qint64 size, const BitmapLayout &b, Draw &draw)
{
    const auto damaged = [](qint64 at, const char *what) {
        const QString reason = QStringLiteral("its run-length data at byte %1 %2").arg(at);
        return ImageFlaw{ImageFlaw::Damaged, reason.arg(QLatin1String(what))};
    };
    const bool fourBits = b.compression == kRle4;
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
            if (x + code[0] > b.width)
                return damaged(at, "passes the end of a row");
            draw.Run(x, y, code[0], code[1]);
            x += code[0];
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
            if (x + code[1] > b.width)
                return damaged(at, "passes the end of a row");
            const int bytes = fourBits ? (code[1] + 1) / 2 : code[1];
            const int padded = (bytes + 1) & ~1;
            if constexpr (Draw::kDraws) {
                uchar stored[256];
                if (!in.Next(stored, padded))
                    break;
                draw.Stored(x, y, code[1], stored);
            } else if (!in.Skip(padded)) {
                break;
            }
            x += code[1];
        }
    }
    // The file ends before the marker. The reader has drawn every row once the stream has
    // ended its last one; otherwise the file is cut, unless it holds all the stream its
    // header states.
    if (y >= b.height)
        return {};
    if (b.statedSize && b.start + b.statedSize <= size)
        return {ImageFlaw::Damaged,
                QStringLiteral("its run-length data ends at byte %1 without an end-of-bitmap marker")
                    .arg(b.start + b.statedSize)};
    return {ImageFlaw::CutShort,
            QStringLiteral("it has %1 bytes and its run-length data ends before its end-of-bitmap marker")
                .arg(size)};
}

enum class Headers { Read, CutShort, Refused };

// Reads the layout of the BMP file from its start; needed: the bytes it needs, when cut short.
Headers ReadHeaders(QIODevice &file, qint64 size, BitmapLayout &b, qint64 &needed)
{
    constexpr qint64 kMost = 14 + 40;
    uchar h[kMost] = {};
    const qint64 got = file.seek(0) ? file.read(reinterpret_cast<char *>(h), kMost) : -1;
    needed = got < 18 ? kMost : FieldsEnd(qFromLittleEndian<quint32>(h + 14));
    if (got < needed)
        return Headers::CutShort;
    if (!ReadLayout(h, b))
        return Headers::Refused;
    needed = b.headersEnd;
    return b.headersEnd > size ? Headers::CutShort : Headers::Read;
}

ImageFlaw BitmapFlaw(QIODevice &file, qint64 size)
{
    BitmapLayout b;
    qint64 needed = 0;
    switch (ReadHeaders(file, size, b, needed)) {
    case Headers::CutShort: return {ImageFlaw::CutShort, HasOf(size, needed)};
    case Headers::Refused: return {};
    case Headers::Read: break;
    }
    if (b.compression == kRle8 || b.compression == kRle4) {
        NoDrawing none;
        return WalkRunLength(file, size, b, none);
    }
    const qint64 rowBytes = (b.width * b.bits + 31) / 32 * 4;
    // A size beyond any file is said as such, not as a product that overflows.
    if (static_cast<long double>(rowBytes) * b.height + b.start > 9e18L)
        return {ImageFlaw::CutShort,
                QStringLiteral("it has %1 bytes, far fewer than its header says").arg(size)};
    const qint64 end = b.start + rowBytes * b.height;
    return end > size ? ImageFlaw{ImageFlaw::CutShort, HasOf(size, end)} : ImageFlaw{};
}

// Draws the pixels of a run-length stream in their palette colours.
class RunLengthCanvas {
public:
    static constexpr bool kDraws = true;
    RunLengthCanvas(QImage &image, const BitmapLayout &b, const QRgb *palette)
        : image_(image), layout_(b), palette_(palette)
    {
    }
    void Run(qint64 x, qint64 y, int count, uchar value)
    {
        QRgb *out = Row(y) + x;
        if (layout_.compression == kRle4) { // the two halves of the byte in turn
            const QRgb colours[2] = {palette_[value >> 4], palette_[value & 15]};
            for (int i = 0; i < count; ++i)
                out[i] = colours[i & 1];
        } else {
            std::fill_n(out, count, palette_[value]);
        }
    }
    void Stored(qint64 x, qint64 y, int count, const uchar *values)
    {
        QRgb *out = Row(y) + x;
        for (int i = 0; i < count; ++i)
            out[i] = palette_[layout_.compression == kRle4 ? (i & 1 ? values[i / 2] & 15 : values[i / 2] >> 4)
                                                           : values[i]];
    }

private:
    QRgb *Row(qint64 y)
    {
        return reinterpret_cast<QRgb *>(image_.scanLine(int(layout_.topDown ? y : layout_.height - 1 - y)));
    }

    QImage &image_;
    const BitmapLayout &layout_;
    const QRgb *palette_;
};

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

std::optional<BitmapHeaders> ReadBitmapHeaders(QIODevice &file)
{
    BitmapLayout b;
    qint64 needed = 0;
    const bool read = file.seek(0) && file.peek(2) == "BM" &&
                      ReadHeaders(file, file.size(), b, needed) == Headers::Read;
    file.seek(0);
    if (!read)
        return std::nullopt;
    return BitmapHeaders{b.width, b.height, b.topDown, int(b.bits),
                         b.compression == kRle8 || b.compression == kRle4, b.headersEnd};
}

QImage DrawRunLengthBitmap(QIODevice &file)
{
    const qint64 size = file.size();
    BitmapLayout b;
    qint64 needed = 0;
    if (!file.seek(0) || file.peek(2) != "BM" || ReadHeaders(file, size, b, needed) != Headers::Read ||
        (b.compression != kRle8 && b.compression != kRle4) || b.width > INT_MAX || b.height > INT_MAX) {
        file.seek(0);
        return QImage();
    }
    // Indices beyond the palette show black, as in Qt's pictures.
    QRgb palette[256];
    std::fill_n(palette, 256, qRgb(0, 0, 0));
    if (file.seek(b.paletteAt)) {
        const QByteArray entries = file.read(b.paletteEntries * b.entryBytes);
        const uchar *e = reinterpret_cast<const uchar *>(entries.constData());
        for (qint64 i = 0; (i + 1) * b.entryBytes <= entries.size(); ++i, e += b.entryBytes)
            palette[i] = qRgb(e[2], e[1], e[0]);
    }
    QImage image(int(b.width), int(b.height), QImage::Format_RGB32);
    if (!image.isNull()) {
        image.fill(kUndrawnPixel);
        RunLengthCanvas canvas(image, b, palette);
        if (WalkRunLength(file, size, b, canvas))
            image = QImage();
    }
    file.seek(0);
    return image;
}

} // namespace qv
