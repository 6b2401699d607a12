#pragma once
// JPEG encoding with libjpeg: colour (three components), baseline quantisation tables,
// sequential (not progressive), libjpeg's defaults otherwise.
#include "platform/core/FileWrite.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qv {

// The JPEG stream of image at the given quality (1 to 100); throws std::runtime_error
// for an empty image or an encoder failure.
QByteArray EncodeJpeg(const QImage &image, int quality);

// Encodes image and writes it through a temporary file renamed over path, so a failure
// never leaves a damaged file in place of an existing one; throws std::runtime_error.
void SaveJpegFile(const QImage &image, const QString &path, int quality, AtLink atLink);

} // namespace qv
