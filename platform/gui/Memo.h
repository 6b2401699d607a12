#pragma once
// A multi-line text box whose lines behave as a string list: Add appends whole lines, so
// the text always ends with CR LF. Lines are split at CR LF only, as the original edit
// control splits them; a lone CR or LF stays inside its line and shows as nothing.
#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

namespace qv {

class Memo;

class MemoLines {
public:
    int Count() const { return int(lines_.size()); }
    const QString &operator[](int i) const { return lines_.at(i); }
    const QStringList &Strings() const { return lines_; }

    // Adds text as new lines at the end (text holding CR LF adds several).
    void Add(const QString &text);
    // Continues the last line with text, giving the lines Set(Count() - 1, last line + text)
    // gives (text holding CR LF ends that line and adds more; with no line, Add), at a cost
    // in proportion to text however long the last line is. The screen shows it within
    // Memo::kShowDelayMs, or at once when anything else changes the lines.
    void AppendToLastLine(const QString &text);
    // Replaces line i by text (text holding CR LF becomes several lines).
    void Set(int index, const QString &text);
    void Clear();
    // Every line followed by CR LF.
    QString Text() const;
    void SetText(const QString &text);

private:
    friend class Memo;
    explicit MemoLines(Memo *memo) : memo_(memo) {}
    Memo *memo_;
    QStringList lines_;
};

// On the screen each line is one text block, wrapped at the box's width; a line longer than
// kShownBlockChars shown characters is shown in blocks of that many, so that no block is
// ever too long to lay out again whenever text is added to it.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    MemoLines &Lines() { return lines_; }
    const MemoLines &Lines() const { return lines_; }

    // How long text appended to the last line may wait to be shown: however many pieces
    // come meanwhile, the screen is laid out again once.
    static constexpr int kShowDelayMs = 50;
    static constexpr int kShownBlockChars = 4096;

    // Shows at once whatever text appended to the last line is waiting to be shown.
    void ShowPending();

private:
    friend class MemoLines;
    void ShowLater();
    void ShowReplaced(int index, const QStringList &parts);
    void ShowAll();
    void ScrollToEnd();

    MemoLines lines_;
    QTimer showTimer_;
    // The screen blocks of each line shown so far, and how many characters of the last of
    // these lines are shown.
    QList<int> blocks_;
    qsizetype shownOfLast_ = 0;
};

} // namespace qv
