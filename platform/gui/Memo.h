#pragma once
// A multi-line text box whose lines behave as a string list: Add appends whole lines, so
// the text always ends with CR LF. Lines are split at CR LF only, as the original edit
// control splits them; a lone CR or LF stays inside its line and shows as nothing.
#include <QPlainTextEdit>
#include <QStringList>

namespace qv {

class Memo;

class MemoLines {
public:
    int Count() const { return int(lines_.size()); }
    const QString &operator[](int i) const { return lines_.at(i); }
    const QStringList &Strings() const { return lines_; }

    // Adds text as new lines at the end (text holding CR LF adds several).
    void Add(const QString &text);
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

class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget *parent = nullptr);

    MemoLines &Lines() { return lines_; }
    const MemoLines &Lines() const { return lines_; }

private:
    friend class MemoLines;
    void ShowAppended(const QStringList &added, bool wasEmpty);
    void ShowReplaced(int index, const QStringList &parts);
    void ShowAll();
    void ScrollToEnd();

    MemoLines lines_;
};

} // namespace qv
