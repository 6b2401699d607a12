#include "platform/image/Bitmap.h"

#include "platform/core/FileWrite.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <stdexcept>

namespace qv {

QImage LoadBitmapFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
    // Only the BMP reader is asked: a PNG named .bmp is no bitmap.
    QImageReader reader(&file, "bmp");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Bitmap image is not valid: \"%1\"").arg(path).toStdString());
    return image;
}

void SaveBitmapFile(const QImage &image, const QString &path)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (image.isNull() || !writer.write(image))
        throw std::runtime_error(QStringLiteral("Cannot write bitmap \"%1\"").arg(path).toStdString());
    WriteFileAtomic(path, data);
}

void Bitmap::LoadFromFile(const QString &path) { image_ = LoadBitmapFile(path); }

void Bitmap::SaveToFile(const QString &path) const { SaveBitmapFile(image_, path); }

} // namespace qv
