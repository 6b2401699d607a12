/*
 * Tests qv::Memo's line list against the blocks its text document shows. Lines() splits text into
 * lines only at CR LF, and Text() joins the lines with a CR LF after each one. Every change is
 * mirrored into the document: lone CRs and LFs are dropped there, and a line longer than
 * kShownBlockChars is cut into several blocks. AppendToLastLine must give the same lines as a Set
 * of the last line. Its text must appear on screen once events are served or ShowPending runs, and
 * always before the line of any later Add or Set.
 */
#include "platform/gui/Memo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the screen shows: one text block per line.
QStringList ShownLines(const qv::Memo &memo)
{
    QStringList out;
    // A QTextDocument always holds at least one block, so the list is never empty, even for a memo
    // with no lines.
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        out.append(b.text());
    return out;
}

TEST(MemoLines, AddAppendsWholeLinesAndTheTextEndsWithALineBreak)
{
    qv::Memo memo;
    // A new memo has no lines and an empty Text(), with no CR LF at all.
    EXPECT_EQ(memo.Lines().Count(), 0);
    EXPECT_EQ(memo.Lines().Text(), "");

    memo.Lines().Add("Processing the Messages....");
    memo.Lines().Add("");
    // The CR LF inside this text splits it into "two" and "lines", so three Adds give four lines.
    memo.Lines().Add("two\r\nlines");
    EXPECT_EQ(memo.Lines().Count(), 4);
    EXPECT_EQ(memo.Lines()[0], "Processing the Messages....");
    EXPECT_EQ(memo.Lines()[1], "");
    EXPECT_EQ(memo.Lines()[3], "lines");
    // Every line, the last one and the empty one included, is followed by CR LF, so the empty
    // second line shows up as two CR LF pairs in a row.
    EXPECT_EQ(memo.Lines().Text(), "Processing the Messages....\r\n\r\ntwo\r\nlines\r\n");
    EXPECT_EQ(ShownLines(memo), QStringList({"Processing the Messages....", "", "two", "lines"}));
}

TEST(MemoLines, OnlyCrLfBreaksALine)
{
    qv::Memo memo;
    // A text ending in CR LF adds an empty line after it; lone CR and LF stay in the line.
    memo.Lines().Add("ends\r\n");
    // The text has no CR LF, so it stays one line even though it holds an LF and a CR.
    memo.Lines().Add("a\nb\rc");
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines()[1], "");
    EXPECT_EQ(memo.Lines()[2], "a\nb\rc");
    // The list keeps "a\nb\rc" as it is, but the screen drops the lone LF and CR and shows "abc".
    EXPECT_EQ(ShownLines(memo), QStringList({"ends", "", "abc"}));
}

TEST(MemoLines, ReplacingTheLastLineContinuesAnOpenLine)
{
    qv::Memo memo;
    memo.Lines().Add("first");
    memo.Lines().Add("QV_UDRE: Reading");
    const int last = memo.Lines().Count() - 1;
    // The new text for the last line holds two CR LFs, so Set replaces one line with three: "…file
    // 1 / 2", "next line" and an empty line after the final CR LF. Count goes from 2 to 4.
    memo.Lines().Set(last, memo.Lines()[last] + " file 1 / 2\r\nnext line\r\n");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"first", "QV_UDRE: Reading file 1 / 2", "next line", ""}));
    EXPECT_EQ(ShownLines(memo), memo.Lines().Strings());

    // Changing the first line must leave the blocks of the later lines where they are.
    memo.Lines().Set(0, "changed");
    EXPECT_EQ(ShownLines(memo), QStringList({"changed", "QV_UDRE: Reading file 1 / 2", "next line", ""}));
}

TEST(MemoLines, SetTextAndClear)
{
    qv::Memo memo;
    // Unlike Add, SetText adds no empty line after a final CR LF. Both texts give the same two
    // lines.
    memo.Lines().SetText("x\r\ny\r\n");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"x", "y"}));
    memo.Lines().SetText("x\r\ny");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"x", "y"}));
    EXPECT_EQ(ShownLines(memo), QStringList({"x", "y"}));
    // After Clear, no old block may be left, so the next Add shows only its own line.
    memo.Lines().Clear();
    EXPECT_EQ(memo.Lines().Count(), 0);
    memo.Lines().Add("again");
    EXPECT_EQ(ShownLines(memo), QStringList({"again"}));
}

// What the screen should show of the lines: each line without its CRs and LFs, in blocks of
// at most kShownBlockChars characters.
QStringList ExpectedShown(const QStringList &lines)
{
    QStringList out;
    // The loop runs at least once (do-while), so an empty line still gives one empty block. A line
    // of kShownBlockChars + 10 characters gives one full block and then a block of 10.
    for (QString line : lines) {
        line.remove(u'\r');
        line.remove(u'\n');
        do {
            out.append(line.left(qv::Memo::kShownBlockChars));
            line.remove(0, qv::Memo::kShownBlockChars);
        } while (!line.isEmpty());
    }
    return out;
}

TEST(MemoLines, AppendingToTheLastLineGivesTheLinesOfReplacingIt)
{
    // Ten characters past the block size, so each copy of this line spans two screen blocks.
    const QString longLine(qv::Memo::kShownBlockChars + 10, u'x');
    const struct Case {
        const char *name;
        QStringList before; // the lines added first
        std::vector<QString> appended;
    } cases[] = {
        {"plain text", {"a", "QV_UDRE: Reading"}, {" file 1", " / 2"}},
        {"line ends", {"open"}, {" line\r\nnext\r\n", "", "last"}},
        {"text ending with a line end", {"open"}, {"\r\n"}},
        {"lone CRs and LFs stay in the line", {"0%"}, {"\r10%", "\r20%\n", "\r"}},
        {"CR closing the line and LF opening the text", {"a\r"}, {"\nb"}},
        {"the same with nothing after the LF", {"a\r"}, {"\n"}},
        {"CR CR LF across the boundary", {"a\r"}, {"\r\nb"}},
        {"CR ending one text, LF opening the next", {"a"}, {"b\r", "\nc\r\n"}},
        {"empty memo", {}, {"first\r\nsecond"}},
        {"empty text", {"a"}, {""}},
        {"long line grown past a screen block", {"", "start"}, {longLine, longLine, "\r\nshort", longLine}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qv::Memo memo;
        // The reference memo gets the same texts through a Set of its last line, or through Add
        // when it has no line yet.
        qv::Memo replaced;
        for (const QString &line : c.before) {
            memo.Lines().Add(line);
            replaced.Lines().Add(line);
        }
        for (const QString &text : c.appended) {
            memo.Lines().AppendToLastLine(text);
            const int last = replaced.Lines().Count() - 1;
            // With no lines, last is -1; Add then stands in for appending, which is the "empty
            // memo" case.
            if (last < 0)
                replaced.Lines().Add(text);
            else
                replaced.Lines().Set(last, replaced.Lines()[last] + text);
        }
        EXPECT_EQ(memo.Lines().Strings(), replaced.Lines().Strings());
        EXPECT_EQ(memo.Lines().Text(), replaced.Lines().Text());
        // Appended text may not be on screen yet; ShowPending puts it there before the blocks are
        // compared.
        memo.ShowPending();
        EXPECT_EQ(ShownLines(memo), ExpectedShown(memo.Lines().Strings()));
        // Appending and replacing must leave identical screens, and not only identical line lists.
        EXPECT_EQ(ShownLines(replaced), ShownLines(memo));
    }
}

TEST(MemoLines, AppendedTextIsShownByItselfAndBeforeAnyLaterLine)
{
    qv::Memo memo;
    memo.Lines().Add("Reading");
    memo.Lines().AppendToLastLine(" file 1");
    // Shown once events are served, with nothing else happening.
    QElapsedTimer waited;
    waited.start();
    // The appended text is shown only after events are served; the loop polls in 10 ms steps for
    // up to 10 s.
    while (ShownLines(memo) != QStringList{"Reading file 1"} && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ShownLines(memo), QStringList{"Reading file 1"});

    // A line added, or a line replaced, shows what was appended before it first.
    memo.Lines().AppendToLastLine(" / 2");
    // The Add must first show the pending " / 2", so the earlier block reads in full above "next".
    memo.Lines().Add("next");
    EXPECT_EQ(ShownLines(memo), QStringList({"Reading file 1 / 2", "next"}));
    memo.Lines().AppendToLastLine(" line");
    memo.Lines().Set(0, "first");
    EXPECT_EQ(ShownLines(memo), QStringList({"first", "next line"}));
}

TEST(MemoLines, LinesLongerThanAScreenBlockKeepTheirPlaceWhenOthersChange)
{
    // 2 × kShownBlockChars + 3 characters, so this line takes three screen blocks.
    const QString longLine = QString(qv::Memo::kShownBlockChars * 2, u'y') + "end";
    qv::Memo memo;
    memo.Lines().Add("one");
    memo.Lines().Add(longLine);
    memo.Lines().Add("three");
    memo.Lines().Add(longLine);
    // This replaces "three" with two lines, so the list grows to five. The new blocks go in
    // between lines that each take three blocks.
    memo.Lines().Set(2, "3\r\n" + longLine);
    // This checks that the block position of each later line survived the earlier insertion.
    memo.Lines().Set(0, "1");
    const QStringList expected{"1", longLine, "3", longLine, longLine};
    EXPECT_EQ(memo.Lines().Strings(), expected);
    EXPECT_EQ(ShownLines(memo), ExpectedShown(expected));
    // SetText rebuilds the screen. Its final CR LF adds no line, so only two lines are expected.
    memo.Lines().SetText("x\r\n" + longLine + "\r\n");
    EXPECT_EQ(ShownLines(memo), ExpectedShown({"x", longLine}));
    memo.Lines().Clear();
    memo.Lines().Add("again");
    EXPECT_EQ(ShownLines(memo), QStringList{"again"});
}

TEST(Memo, IsReadOnlyAndWrapsLongLines)
{
    qv::Memo memo;
    // The memo is read-only, wraps at the widget's width and always shows its vertical scroll bar.
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

} // namespace
