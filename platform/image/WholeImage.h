#pragma once
// Qt's BMP and PNG readers hand back a partly filled picture, and no error, for a file that
// ends early (cut by a full disk or a killed writer). The check below finds such a file
// from its header (BMP) or its chunk lengths (PNG), without decoding it.
#include <QString>

class QIODevice;

namespace qv {

// Empty when the image in file reaches as far as its own header and chunks say, and for
// content that is neither BMP nor PNG (its reader judges that). Otherwise how it is cut
// short, for a line that names the file: "it has 300 of its 1078 bytes" (BMP), "it has 300
// bytes and its IDAT chunk ends at byte 4125" or "it has 300 bytes and ends before its IEND chunk"
// (PNG, whose total no header gives). Reads from the start of file, which must be open and
// seekable, and leaves it at its start.
QString ImageCutShort(QIODevice &file);

} // namespace qv
