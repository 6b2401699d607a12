#pragma once
// File names as the system holds them: any bytes but "/" and NUL. Qt's folder listings leave
// out a name that is not valid UTF-8 and cannot open it, so whatever must see every entry
// of a folder lists and opens it by these bytes.
#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

namespace qv {

// The names of a folder's entries, "." and ".." left out, as the system's bytes; empty when
// the folder cannot be listed.
std::vector<QByteArray> FolderEntryNames(const QByteArray &folder);

// A folder that is there and cannot be listed.
class FolderListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// As FolderEntryNames, for a caller that must not take an unreadable folder for an empty
// one: a missing folder has no entries, while one that cannot be listed (no permission,
// not a folder, a loop of links) throws FolderListError "cannot list <shown>: <reason>".
std::vector<QByteArray> ListFolderEntryNames(const QByteArray &folder, const QString &shown);

// A name (or path) for a line that people read: valid UTF-8 as it stands, while each byte
// that is not part of valid UTF-8, and each control character, is shown as \xNN (two
// upper-case hex digits), so that every name reads on one line and no two names look alike.
QString ReadableFileName(const QByteArray &name);

// Whether every byte of name belongs to valid UTF-8, the only form in which Qt names a file
// it can open again.
bool IsValidUtf8(const QByteArray &name);

} // namespace qv
