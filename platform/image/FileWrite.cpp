/*
 * Writes a byte array to a path through QSaveFile, so the target changes only on commit; failures
 * throw.
 */
#include "platform/image/FileWrite.h"

#include <QSaveFile>
#include <stdexcept>

namespace qv {

void WriteFileAtomic(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // A short write counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()).toStdString());
}

} // namespace qv
