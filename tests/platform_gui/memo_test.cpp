#include "platform/gui/Memo.h"

#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// What the screen shows: one text block per line.
QStringList ShownLines(const qv::Memo &memo)
{
    QStringList out;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
        out.append(b.text());
    return out;
}

TEST(MemoLines, AddAppendsWholeLinesAndTheTextEndsWithALineBreak)
{
    qv::Memo memo;
    EXPECT_EQ(memo.Lines().Count(), 0);
    EXPECT_EQ(memo.Lines().Text(), "");

    memo.Lines().Add("Processing the Messages....");
    memo.Lines().Add("");
    memo.Lines().Add("two\r\nlines");
    EXPECT_EQ(memo.Lines().Count(), 4);
    EXPECT_EQ(memo.Lines()[0], "Processing the Messages....");
    EXPECT_EQ(memo.Lines()[1], "");
    EXPECT_EQ(memo.Lines()[3], "lines");
    EXPECT_EQ(memo.Lines().Text(), "Processing the Messages....\r\n\r\ntwo\r\nlines\r\n");
    EXPECT_EQ(ShownLines(memo), QStringList({"Processing the Messages....", "", "two", "lines"}));
}

TEST(MemoLines, OnlyCrLfBreaksALine)
{
    qv::Memo memo;
    // A text ending in CR LF adds an empty line after it; lone CR and LF stay in the line.
    memo.Lines().Add("ends\r\n");
    memo.Lines().Add("a\nb\rc");
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines()[1], "");
    EXPECT_EQ(memo.Lines()[2], "a\nb\rc");
    EXPECT_EQ(ShownLines(memo), QStringList({"ends", "", "abc"}));
}

TEST(MemoLines, ReplacingTheLastLineContinuesAnOpenLine)
{
    qv::Memo memo;
    memo.Lines().Add("first");
    memo.Lines().Add("QV_UDRE: Reading");
    const int last = memo.Lines().Count() - 1;
    memo.Lines().Set(last, memo.Lines()[last] + " file 1 / 2\r\nnext line\r\n");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"first", "QV_UDRE: Reading file 1 / 2", "next line", ""}));
    EXPECT_EQ(ShownLines(memo), memo.Lines().Strings());

    memo.Lines().Set(0, "changed");
    EXPECT_EQ(ShownLines(memo), QStringList({"changed", "QV_UDRE: Reading file 1 / 2", "next line", ""}));
}

TEST(MemoLines, SetTextAndClear)
{
    qv::Memo memo;
    memo.Lines().SetText("x\r\ny\r\n");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"x", "y"}));
    memo.Lines().SetText("x\r\ny");
    EXPECT_EQ(memo.Lines().Strings(), QStringList({"x", "y"}));
    EXPECT_EQ(ShownLines(memo), QStringList({"x", "y"}));
    memo.Lines().Clear();
    EXPECT_EQ(memo.Lines().Count(), 0);
    memo.Lines().Add("again");
    EXPECT_EQ(ShownLines(memo), QStringList({"again"}));
}

TEST(Memo, IsReadOnlyAndWrapsLongLines)
{
    qv::Memo memo;
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

} // namespace
