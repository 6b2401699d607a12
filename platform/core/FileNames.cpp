/*
 * Lists a folder's entries as raw bytes through opendir and readdir, either quietly or throwing
 * when a folder that exists cannot be read. It also turns byte names into one-line text, using a
 * UTF-8 sequence check that IsValidUtf8 shares.
 */
#include "platform/core/FileNames.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>

namespace qv {

namespace {

// The entries of folder; false, with errno set, when it could not be listed whole.
bool ReadFolder(const QByteArray &folder, std::vector<QByteArray> &names)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    for (;;) {
        // A null readdir means either the end or an error, and only errno tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
    }
    // Kept across closedir, which may change errno, so that ListFolderEntryNames reads the
    // listing's own error.
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

} // namespace

std::vector<QByteArray> FolderEntryNames(const QByteArray &folder)
{
    std::vector<QByteArray> names;
    ReadFolder(folder, names);
    return names;
}

std::vector<QByteArray> ListFolderEntryNames(const QByteArray &folder, const QString &shown)
{
    std::vector<QByteArray> names;
    if (ReadFolder(folder, names) || errno == ENOENT)
        return names;
    throw FolderListError(QStringLiteral("cannot list %1: %2")
                              .arg(shown, QString::fromLocal8Bit(std::strerror(errno)))
                              .toStdString());
}

namespace {

// The length of the valid UTF-8 sequence that starts at s[i], or 0 when none does there:
// no overlong forms, no surrogates, nothing above U+10FFFF.
int Utf8SequenceLength(const QByteArray &s, qsizetype i)
{
    // Reading past the end gives 0, which fails every continuation test, so a cut-off sequence
    // yields 0.
    const auto byte = [&](qsizetype k) { return k < s.size() ? uchar(s[k]) : uchar(0); };
    const uchar b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // E0 needs A0 or above to reject overlong forms; ED stops at 9F to exclude surrogates; F0
        // and F4 bound four-byte forms the same way.
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else
        return 0;
    const uchar b1 = byte(i + 1);
    if (b1 < low || b1 > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

QString ReadableFileName(const QByteArray &name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        const int length = Utf8SequenceLength(name, i);
        const uchar b = uchar(name[i]);
        // For example, bytes 66 FF 09 become "f\xFF\x09": FF starts no valid sequence and 09 is a
        // control character.
        if (length == 0 || (length == 1 && (b < 0x20 || b == 0x7F))) {
            text += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
            ++i;
        } else {
            text += QString::fromUtf8(name.constData() + i, length);
            i += length;
        }
    }
    return text;
}

bool IsValidUtf8(const QByteArray &name)
{
    // Steps by whole sequence lengths, so one bad byte anywhere gives false.
    for (qsizetype i = 0; i < name.size();) {
        const int length = Utf8SequenceLength(name, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace qv
