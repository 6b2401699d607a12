#pragma once
// The picture of an image control: one bitmap read from and written to Windows bitmap (BMP)
// files. Reading accepts BMP content only, whatever the file is called; writing goes
// through a temporary file renamed over the target, so a failed write leaves the old file.
#include "platform/core/FileWrite.h"

#include <QImage>
#include <QString>

namespace qv {

class Bitmap {
public:
    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage &Image() const { return image_; }
    QImage &Image() { return image_; }
    void Assign(const QImage &image) { image_ = image; }

    // Throws std::runtime_error (the message for the error box) and keeps the old picture
    // when the file is missing, holds no valid bitmap, ends before its size says, holds
    // damaged run-length data, or is larger than the images the converter writes (told by
    // its headers, before anything else and whatever Qt's own bound on memory). The
    // picture holds only pixels its file gives: those a run-length stream skips are
    // kUndrawnPixel (white), and such a picture is 32-bit.
    void LoadFromFile(const QString &path);
    // Throws std::runtime_error when the bitmap cannot be written.
    void SaveToFile(const QString &path, AtLink atLink) const;

private:
    QImage image_;
};

// Reads a BMP file; throws std::runtime_error as Bitmap::LoadFromFile.
QImage LoadBitmapFile(const QString &path);
// Writes image as a BMP file through a temporary file; throws std::runtime_error.
void SaveBitmapFile(const QImage &image, const QString &path, AtLink atLink);
// Writes image as a 24-bit BMP file through a temporary file, encoded in buffer, whose
// memory is kept for the next call: a series of images of one size costs one buffer.
// Throws std::runtime_error (qv::FileWriteError when the file cannot be written).
void SaveBitmapFile(const QImage &image, const QString &path, QByteArray &buffer, AtLink atLink);
// Writes image as the same 24-bit BMP file, through a temporary file, encoded and written
// kBitmapPartBytes (or one row) at a time: a large graph's file is never held in memory whole.
// Throws std::runtime_error (qv::FileWriteError when the file cannot be written).
inline constexpr qsizetype kBitmapPartBytes = qsizetype(1) << 20;
void SaveBitmapFileInParts(const QImage &image, const QString &path, AtLink atLink);
// The 24-bit BMP file of an image, in place of data's content (Qt's BMP writer gives the
// same bytes, in far more time).
void EncodeBitmap24(const QImage &image, QByteArray &data);

} // namespace qv
