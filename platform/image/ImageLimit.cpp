#include "platform/image/ImageLimit.h"

#include <QImageReader>

namespace qv {

QString ImageBeyondLimit(const QSize &size, const QString &done)
{
    return size.isValid() ? ImageBeyondLimit(size.width(), size.height(), done) : QString();
}

QString ImageBeyondLimit(qint64 width, qint64 height, const QString &done)
{
    if (width <= 0 || height <= 0 || width * height <= kMaxImagePixels)
        return QString();
    return QStringLiteral("the image is %1 x %2 pixels, more than the %3 pixels (%4 x %4) %5")
        .arg(width)
        .arg(height)
        .arg(kMaxImagePixels)
        .arg(kMaxImageSide)
        .arg(done);
}

ImageReadAllowance::ImageReadAllowance(int bytesPerPixel) : previous_(QImageReader::allocationLimit())
{
    // Rows are padded to 4 bytes: no row of an image within the limit takes more than
    // bytesPerPixel (at least 4) times its width.
    constexpr qint64 kMegabyte = 1024 * 1024;
    const qint64 needed = (kMaxImagePixels * qMax(bytesPerPixel, 4) + kMegabyte - 1) / kMegabyte;
    if (previous_ != 0 && previous_ < needed) // 0: no bound at all
        QImageReader::setAllocationLimit(int(needed));
}

ImageReadAllowance::~ImageReadAllowance() { QImageReader::setAllocationLimit(previous_); }

} // namespace qv
