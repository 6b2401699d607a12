#pragma once
#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace qv {

// A file that could not be written; what() names the file and the system's reason.
struct FileWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes data as the whole content of path through a temporary file in the same folder
// that is renamed over path once complete: a failure (full disk, a target that may not be
// written) throws FileWriteError and leaves an existing file as it was.
void WriteFileAtomic(const QString &path, const QByteArray &data);

} // namespace qv
