#pragma once
#include <QByteArray>
#include <QString>

namespace qv {

// Writes data as the whole content of path through a temporary file in the same folder
// that is renamed over path once complete: a failure (full disk, a target that may not be
// written) throws std::runtime_error and leaves an existing file as it was.
void WriteFileAtomic(const QString &path, const QByteArray &data);

} // namespace qv
