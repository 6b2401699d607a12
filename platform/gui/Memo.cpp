#include "platform/gui/Memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace qv {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// A line as the screen shows it: lone CR and LF would break it, as would the other
// characters the text box takes for the end of a block, so they are left out.
QString Shown(QStringView line)
{
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator && c != QChar(0xfdd0) && c != QChar(0xfdd1))
            shown += c;
    }
    return shown;
}

// Inserts shown text at the cursor, at the end of a block that holds fill characters,
// starting a new block whenever one is full; returns the number of blocks started.
int InsertShown(QTextCursor &cursor, QStringView text, qsizetype fill)
{
    int started = 0;
    while (!text.isEmpty()) {
        if (fill >= Memo::kShownBlockChars) {
            cursor.insertBlock();
            ++started;
            fill = 0;
        }
        const qsizetype n = std::min(text.size(), Memo::kShownBlockChars - fill);
        cursor.insertText(text.first(n).toString());
        fill += n;
        text = text.sliced(n);
    }
    return started;
}

} // namespace

void MemoLines::Add(const QString &text)
{
    lines_.append(text.split(kLineEnd));
    memo_->ShowPending();
}

void MemoLines::AppendToLastLine(const QString &text)
{
    if (lines_.isEmpty()) {
        Add(text);
        return;
    }
    QString &last = lines_.last();
    QStringList parts;
    // A CR that closes the last line and an LF that opens text make one line end together.
    if (last.endsWith(u'\r') && text.startsWith(u'\n')) {
        last.chop(1);
        parts = QStringList{QString()} + text.mid(1).split(kLineEnd);
    } else {
        parts = text.split(kLineEnd);
    }
    last += parts.first();
    lines_.append(parts.mid(1));
    memo_->ShowLater();
}

void MemoLines::Set(int index, const QString &text)
{
    memo_->ShowPending();
    const QStringList parts = text.split(kLineEnd);
    lines_.removeAt(index);
    for (int i = 0; i < parts.size(); ++i)
        lines_.insert(index + i, parts[i]);
    memo_->ShowReplaced(index, parts);
}

void MemoLines::Clear()
{
    lines_.clear();
    memo_->ShowAll();
}

QString MemoLines::Text() const
{
    QString s;
    for (const QString &l : lines_) {
        s += l;
        s += kLineEnd;
    }
    return s;
}

void MemoLines::SetText(const QString &text)
{
    lines_ = text.split(kLineEnd);
    // The line end after the last line starts no further line.
    if (text.isEmpty() || text.endsWith(kLineEnd))
        lines_.removeLast();
    memo_->ShowAll();
}

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent), lines_(this)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    showTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &Memo::ShowPending);
}

void Memo::ShowLater()
{
    if (!showTimer_.isActive())
        showTimer_.start(kShowDelayMs);
}

void Memo::ShowPending()
{
    showTimer_.stop();
    const QStringList &lines = lines_.Strings();
    const int shownLines = int(blocks_.size());
    if (shownLines == lines.size() && (shownLines == 0 || shownOfLast_ == lines.last().size()))
        return;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    if (shownLines > 0) {
        // The rest of the last line shown, in its last block. A line end that came since
        // may have taken the line's closing CR, which showed as nothing.
        const QString &open = lines[shownLines - 1];
        shownOfLast_ = std::min(shownOfLast_, open.size());
        const qsizetype fill = document()->lastBlock().length() - 1;
        blocks_.last() += InsertShown(c, Shown(QStringView(open).sliced(shownOfLast_)), fill);
    }
    for (int i = shownLines; i < lines.size(); ++i) {
        // An empty box has one empty block, which takes the first line.
        if (i > 0)
            c.insertBlock();
        blocks_.append(1 + InsertShown(c, Shown(lines[i]), 0));
    }
    shownOfLast_ = lines.last().size();
    c.endEditBlock();
    ScrollToEnd();
}

void Memo::ShowReplaced(int index, const QStringList &parts)
{
    int first = 0;
    for (int i = 0; i < index; ++i)
        first += blocks_[i];
    const QTextBlock begin = document()->findBlockByNumber(first);
    const QTextBlock end = document()->findBlockByNumber(first + blocks_[index] - 1);
    QTextCursor c(begin);
    c.beginEditBlock();
    c.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    QList<int> counts;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        counts.append(1 + InsertShown(c, Shown(parts[i]), 0));
    }
    c.endEditBlock();
    blocks_.remove(index);
    for (int i = 0; i < counts.size(); ++i)
        blocks_.insert(index + i, counts[i]);
    shownOfLast_ = lines_.Strings().last().size();
}

void Memo::ShowAll()
{
    showTimer_.stop();
    clear();
    blocks_.clear();
    shownOfLast_ = 0;
    ShowPending();
}

void Memo::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace qv
