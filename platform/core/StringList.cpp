/*
 * Converts between a list of lines and the text of a file. SplitLines breaks text at CR LF, CR or
 * LF, and Text joins the lines back with CR LF after each one. The file methods pass that text
 * through the local 8-bit encoding, and the atomic save hands the same bytes to WriteFileAtomic.
 */
#include "platform/core/StringList.h"

#include "platform/core/FileWrite.h"

#include <QFile>
#include <stdexcept>

namespace qv {

QStringList SplitLines(const QString &text)
{
    QStringList out;
    QString cur;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out.append(cur);
            cur.clear();
            // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines, while
            // "a\r\rb" gives three with an empty middle one.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
        } else {
            cur.append(c);
        }
    }
    // Only text left over with no line end makes a last line. So "a\n" yields just "a", and empty
    // text yields an empty list.
    if (!cur.isEmpty())
        out.append(cur);
    return out;
}

QString StringList::Text() const
{
    QString s;
    for (const QString &l : lines_) {
        s += l;
        s += QStringLiteral("\r\n");
    }
    return s;
}

void StringList::SetText(const QString &text) { lines_ = SplitLines(text); }

void StringList::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray data = f.readAll();
    // readAll returns whatever it got even when reading fails, so the error state is checked to
    // keep a partial read from replacing the lines.
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error("cannot read " + path.toStdString());
    SetText(QString::fromLocal8Bit(data));
}

void StringList::SaveToFile(const QString &path) const
{
    QFile f(path);
    // Truncate empties the file as it opens, before anything is written; a short write or a failed
    // flush throws afterwards.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString());
    const QByteArray data = Text().toLocal8Bit();
    if (f.write(data) != data.size() || !f.flush())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void StringList::SaveToFileAtomic(const QString &path, AtLink atLink) const
{
    WriteFileAtomic(path, Text().toLocal8Bit(), atLink);
}

} // namespace qv
