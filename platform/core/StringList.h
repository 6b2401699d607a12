#pragma once
// A list of text lines saved and loaded whole, as the system's text files are:
// written with CR LF after every line (the last one too), read with CR LF, a lone CR
// or a lone LF as the line end.
#include "platform/core/FileWrite.h"

#include <QString>
#include <QStringList>

namespace qv {

class StringList {
public:
    StringList() = default;
    StringList(std::initializer_list<QString> lines) : lines_(lines) {}
    explicit StringList(QStringList lines) : lines_(std::move(lines)) {}

    int Count() const { return int(lines_.size()); }
    const QString &operator[](int i) const { return lines_.at(i); }
    QString &operator[](int i) { return lines_[i]; }
    void Add(const QString &line) { lines_.append(line); }
    void Clear() { lines_.clear(); }
    const QStringList &Lines() const { return lines_; }
    QStringList &Lines() { return lines_; }

    // The whole text: every line followed by CR LF.
    QString Text() const;
    // Splits text into lines at CR LF, CR or LF; a final line end adds no empty line.
    void SetText(const QString &text);

    // Throws std::runtime_error when the file cannot be read.
    void LoadFromFile(const QString &path);
    // Writes the whole list, replacing the file. Throws std::runtime_error on failure.
    void SaveToFile(const QString &path) const;
    // As SaveToFile, but through a temporary file renamed over the target, so that a
    // failed write (a full disk included) leaves the old file as it was; atLink says what
    // becomes of a link at the name.
    void SaveToFileAtomic(const QString &path, AtLink atLink) const;

private:
    QStringList lines_;
};

// Splits text into lines as StringList::SetText does.
QStringList SplitLines(const QString &text);

} // namespace qv
