#pragma once
// Qt's BMP and PNG readers hand back a partly filled picture, and no error, for a file that
// ends early (cut by a full disk or a killed writer), and draw a damaged run-length stream
// as far as it goes. The check below finds such a file from its header and, for run-length
// data, its stream (BMP), or from its chunk lengths (PNG), without decoding its pixels.
#include <QString>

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
// for content that is neither BMP nor PNG (its reader judges that). Reads from the start of
// file, which must be open and seekable, and leaves it at its start.
ImageFlaw CheckImageWhole(QIODevice &file);

} // namespace qv
