/*
 * Encodes a picture as JPEG bytes in memory with libjpeg and writes them to a file. EncodeJpeg
 * converts the picture to 24-bit RGB, allocates a zeroed Encoder, installs OnError as libjpeg's
 * error exit and runs Compress. On an error, OnError formats libjpeg's message into the Encoder
 * and longjmps back to the setjmp in Compress, which then returns false. EncodeJpeg copies the
 * output, destroys the compressor, frees libjpeg's buffer and the Encoder, and only then throws
 * the saved message as std::runtime_error.
 */
#include "platform/image/Jpeg.h"

#include "platform/core/FileWrite.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace qv {

namespace {

// libjpeg reports errors through error_exit, which must not return: jump back out of the
// C code and turn the message into an exception there.
struct Encoder {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf failed;
    char message[JMSG_LENGTH_MAX];
    // Set by jpeg_mem_dest to the output buffer libjpeg allocates; EncodeJpeg frees it.
    unsigned char *buffer;
    unsigned long size;
};

void OnError(j_common_ptr info)
{
    auto *encoder = reinterpret_cast<Encoder *>(info->client_data);
    (*info->err->format_message)(info, encoder->message);
    std::longjmp(encoder->failed, 1);
}

// Only C state lives in this frame, so the jump skips no destructor.
bool Compress(Encoder &e, const QImage &rgb, int quality)
{
    if (setjmp(e.failed))
        return false;
    jpeg_create_compress(&e.info);
    e.info.client_data = &e;
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(rgb.width());
    e.info.image_height = JDIMENSION(rgb.height());
    e.info.input_components = 3;
    e.info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // RGB888 rows are packed red, green, blue bytes, as input_components 3 and JCS_RGB expect.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        throw std::runtime_error("No picture to encode");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // calloc zeroes the struct, so buffer stays null and size zero until jpeg_mem_dest sets them,
    // and freeing buffer after an early failure frees nothing.
    auto *e = static_cast<Encoder *>(std::calloc(1, sizeof(Encoder)));
    if (!e)
        throw std::bad_alloc();
    e->info.err = jpeg_std_error(&e->errors);
    e->errors.error_exit = OnError;
    e->info.client_data = e;
    const bool ok = Compress(*e, rgb, quality);
    QByteArray data;
    if (ok)
        data = QByteArray(reinterpret_cast<const char *>(e->buffer), qsizetype(e->size));
    const std::string message = ok ? std::string() : std::string(e->message);
    jpeg_destroy_compress(&e->info);
    std::free(e->buffer);
    std::free(e);
    if (!ok)
        throw std::runtime_error("JPEG error: " + message);
    return data;
}

void SaveJpegFile(const QImage &image, const QString &path, int quality, AtLink atLink)
{
    WriteFileAtomic(path, EncodeJpeg(image, quality), atLink);
}

} // namespace qv
