#pragma once
// The largest image the converter writes and the viewer and the notice stamp read: 8192 x
// 8192 pixels, or as many in any other shape.
#include <QSize>
#include <QString>

namespace qv {

inline constexpr qint64 kMaxImageSide = 8192;
inline constexpr qint64 kMaxImagePixels = kMaxImageSide * kMaxImageSide;

// Empty for an image of size within the limit; otherwise "the image is 9000 x 8000 pixels,
// more than the 67108864 pixels (8192 x 8192) " followed by done ("converted", "shown").
QString ImageBeyondLimit(const QSize &size, const QString &done);
// The same for sizes that a file's header gives, which may pass what a QSize holds.
QString ImageBeyondLimit(qint64 width, qint64 height, const QString &done);

// Qt's readers refuse to allocate more than 128 MB for one image (a graph of 8000 x 6000 at
// four bytes a pixel is 183 MB). While one of these lives, the bound is what the largest
// image within the limit takes at bytesPerPixel in the format its reader produces; the bound
// is Qt's one setting for the whole program, so it is put back as it was afterwards. Read
// only images whose size was checked against the limit while it lives, on one thread.
class ImageReadAllowance {
public:
    explicit ImageReadAllowance(int bytesPerPixel);
    ~ImageReadAllowance();
    ImageReadAllowance(const ImageReadAllowance &) = delete;
    ImageReadAllowance &operator=(const ImageReadAllowance &) = delete;

private:
    int previous_;
};

} // namespace qv
