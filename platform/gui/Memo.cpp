#include "platform/gui/Memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace qv {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// A line as the screen shows it: lone CR and LF would break it, so they are left out.
QString Shown(QString line)
{
    line.remove(u'\r');
    line.remove(u'\n');
    return line;
}

} // namespace

void MemoLines::Add(const QString &text)
{
    const QStringList parts = text.split(kLineEnd);
    const bool wasEmpty = lines_.isEmpty();
    lines_.append(parts);
    memo_->ShowAppended(parts, wasEmpty);
}

void MemoLines::Set(int index, const QString &text)
{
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
}

void Memo::ShowAppended(const QStringList &added, bool wasEmpty)
{
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    for (int i = 0; i < added.size(); ++i) {
        if (!(wasEmpty && i == 0))
            c.insertBlock();
        c.insertText(Shown(added[i]));
    }
    c.endEditBlock();
    ScrollToEnd();
}

void Memo::ShowReplaced(int index, const QStringList &parts)
{
    QTextBlock block = document()->findBlockByNumber(index);
    QTextCursor c(block);
    c.beginEditBlock();
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(Shown(parts[i]));
    }
    c.endEditBlock();
}

void Memo::ShowAll()
{
    QStringList shown;
    shown.reserve(lines_.Count());
    for (const QString &l : lines_.Strings())
        shown.append(Shown(l));
    setPlainText(shown.join(u'\n'));
    ScrollToEnd();
}

void Memo::ScrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace qv
