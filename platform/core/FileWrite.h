#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <stdexcept>

namespace qv {

// A file that could not be written; what() names the file and the system's reason.
struct FileWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a write does when a symbolic link stands at the file's name.
enum class AtLink {
    // The file the link leads to is written, through any chain of links: a settings file
    // that its user keeps elsewhere stays where the link leads.
    Follow,
    // The link itself is replaced by a regular file, and what it leads to is left alone: a
    // file that the program makes anew never writes over someone else's file.
    Replace,
};

// Writes data as the whole content of path through a temporary file in the same folder
// (".<name>.XXXXXX", six letters or digits) that is renamed over path once complete: a
// failure (full disk, a target that may not be written) throws FileWriteError and leaves
// an existing file as it was.
void WriteFileAtomic(const QString &path, const QByteArray &data, AtLink atLink);
// The same for content given part by part: nextPart is called for each part until it gives
// an empty one, so that a large file need not be held in memory whole. A part is written
// before the next is asked for. An exception of nextPart leaves an existing file as it was
// (no temporary stays) and passes on.
void WriteFileAtomicInParts(const QString &path, const std::function<QByteArrayView()> &nextPart, AtLink atLink);
// The same as WriteFileAtomic for a path given as the system's bytes, which may be any
// name; errors show it as ReadableFileName does.
void WriteFileAtomicRaw(const QByteArray &path, const QByteArray &data, AtLink atLink);

// The wildcard that matches the temporary files that writes of names matching namePattern
// leave behind when they are stopped midway (a program killed while it writes).
QString WriteTemporaryPattern(const QString &namePattern);
// Whether entry is the name of such a temporary file of a write of name: exactly
// ".<name>." and six ASCII letters or digits.
bool IsWriteTemporaryOf(const QByteArray &entry, const QByteArray &name);

} // namespace qv
