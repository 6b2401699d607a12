#pragma once
// Qt's BMP and PNG readers hand back a partly filled picture, and no error, for a file that
// ends early (cut by a full disk or a killed writer), and draw a damaged run-length stream
// as far as it goes. The check below finds such a file from its header and, for run-length
// data, its stream (BMP), or from its chunk lengths (PNG), without decoding its pixels.
//
// Qt's BMP reader also leaves the pixels that a whole run-length stream skips (by a move,
// or by ending a row or the picture early) as the memory held before: such a picture is
// drawn here instead, the skipped pixels in one colour.
#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

namespace qv {

struct ImageFlaw {
    enum Kind { Whole, CutShort, Damaged };
    Kind kind = Whole;
    // How, for a line that names the file: "it has 300 of its 1078 bytes" (BMP), "it has 300
    // bytes and its IDAT chunk ends at byte 4125" or "it has 300 bytes and ends before its
    // IEND chunk" (PNG, whose total no header gives); "its run-length data at byte 1100
    // passes the end of a row" (damaged). Empty when whole.
    QString reason;

    explicit operator bool() const { return kind != Whole; }
    // "is cut short: <reason>" or "is damaged: <reason>", to follow the file's name.
    QString Stated() const;
};

// Whole when the image in file reaches as far as its own header, stream and chunks say, and
// for content that is neither BMP nor PNG, or a BMP whose headers Qt's reader refuses (its
// reader judges those). A BMP file is read as Qt 6's reader reads it: the 40, 64, 108 and
// 124-byte info headers as the Windows one, any other size as the 12-byte OS/2 one; a
// run-length stream is whole when it reaches its end-of-bitmap marker, or ends its last row
// with an end of line. Reads from the start of file, which must be open and seekable, and
// leaves it at its start.
ImageFlaw CheckImageWhole(QIODevice &file);

// What the headers of a BMP file say, as Qt's BMP reader takes them.
struct BitmapHeaders {
    qint64 width = 0;
    qint64 height = 0; // rows, whichever way they are stored
    bool topDown = false;
    int bits = 0;
    bool runLength = false; // RLE8 or RLE4
    qint64 headersEnd = 0;  // the file header and the info header
};

// The headers of the BMP file in file, from its start; nothing for other content, headers cut
// short, and headers Qt's reader refuses (no known depth or compression, no width or height).
// Leaves file at its start.
std::optional<BitmapHeaders> ReadBitmapHeaders(QIODevice &file);

// The colour of the pixels that a run-length stream leaves undrawn.
inline constexpr QRgb kUndrawnPixel = 0xFFFFFFFF;

// The picture of a run-length BMP file that CheckImageWhole judges whole, in 32-bit colour:
// the pixels Qt's reader draws, with the palette colour of each (black for an index beyond
// the palette, as Qt shows it), and kUndrawnPixel where the stream skips. Memory is taken
// for the picture as its headers describe it: check its size first. Null for any other
// file. Leaves file at its start.
QImage DrawRunLengthBitmap(QIODevice &file);

} // namespace qv
