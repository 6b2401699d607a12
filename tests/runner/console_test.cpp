// How a child's output reaches the Status memo: the piece rules on their own, then the
// whole runner with a real child program (the helper of this folder).
#include "shell/ThreadConsole.h"
#include "tests/runner/MainWindowFixture.h"
#include "tests/runner/ProcessState.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(QV_CHILD_HELPER);

QStringList Lines(const qv::Memo &memo) { return memo.Lines().Strings(); }

// The bytes of a literal, NUL bytes included.
template <qsizetype N> QByteArray Bytes(const char (&text)[N]) { return QByteArray(text, N - 1); }

} // namespace

TEST(NormalizeLineBreaks, PutsACarriageReturnBeforeEveryLoneLineFeed)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"a\nb", "a\r\nb"},   {"a\r\nb", "a\r\nb"}, {"\n", "\r\n"},         {"\n\n", "\r\n\r\n"},
        {"a\rb", "a\rb"},     {"\r\r\n", "\r\r\n"}, {"x\r\ny\nz", "x\r\ny\r\nz"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeLineBreaks(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ConsoleEcho, PiecesBecomeMemoLinesAndTheMarkerIsFound)
{
    const struct Case {
        const char *name;
        std::vector<QByteArray> pieces;
        QStringList lines; // after the line "earlier" that the memo starts with
        bool marker;
    } cases[] = {
        {"two lines in one piece", {"A\nB\n"}, {"A", "B", ""}, false},
        {"open line continued", {"abc", "def\r\n"}, {"abcdef", ""}, false},
        {"open line left open", {"abc", "def"}, {"abcdef"}, false},
        {"line break inside a continued piece", {"ab", "c\nd"}, {"abc", "d"}, false},
        {"lone CR kept inside its line", {"a\rb\n"}, {"a\rb", ""}, false},
        {"CR and LF split by a read", {"a\r", "\nb"}, {"a\r", "b"}, false},
        {"NUL byte shown as the replacement character", {Bytes("ab\0cd\n"), "e"},
         {"ab\uFFFDcd", "", "e"}, false},
        {"marker after a NUL byte", {Bytes("abc\0ERROR: x\r\nnext line\r\n")},
         {"abc\uFFFDERROR: x", "next line", ""}, true},
        {"marker right after a NUL byte that starts a piece", {"x", Bytes("\0ERROR: y")},
         {"x\uFFFDERROR: y"}, true},
        {"marker split by a read after a NUL byte", {Bytes("\0ERR"), "OR: z\n"}, {"\uFFFDERROR: z", ""},
         true},
        {"NUL byte alone continues the open line", {"ab", QByteArray(1, '\0'), "cd\n"}, {"ab\uFFFDcd", ""}, false},
        {"NUL byte after a character split by a read", {"caf\xC3", Bytes("\0ERROR:")},
         {"caf\uFFFD\uFFFDERROR:"}, true},
        {"NUL byte inside the marker is no marker", {Bytes("ERR\0OR: x\n")}, {"ERR\uFFFDOR: x", ""}, false},
        {"other control characters kept", {"a\tb\x07" "c\x1B[1md\n"}, {"a\tb\x07" "c\x1B[1md", ""}, false},
        {"character split by a read", {"caf\xC3", "\xA9\n"}, {"caf\u00E9", ""}, false},
        {"byte that is no UTF-8 replaced", {"caf\xE9 ok\n"}, {"caf\uFFFD ok", ""}, false},
        {"broken character at the end of a read keeps the next byte", {"caf\xE9", "ERROR: x\n"},
         {"caf\uFFFDERROR: x", ""}, true},
        {"broken character at the end of a read before a line end", {"a\xC3", "\nb"}, {"a\uFFFD", "b"}, false},
        {"marker in one piece", {"ERROR: No input data available\n"}, {"ERROR: No input data available", ""}, true},
        {"marker after other text", {"QV_UDRE: ERROR: x"}, {"QV_UDRE: ERROR: x"}, true},
        {"marker split by a read", {"ERR", "OR: x\n"}, {"ERROR: x", ""}, true},
        {"marker split byte by byte", {"E", "R", "R", "O", "R", ":"}, {"ERROR:"}, true},
        {"mixed case is no marker", {"Error: x\n"}, {"Error: x", ""}, false},
        {"lower case is no marker", {"error: x\n"}, {"error: x", ""}, false},
        {"marker without colon", {"ERROR", "\n:"}, {"ERROR", ":"}, false},
    };
    for (const Case &c : cases) {
        qv::Memo memo;
        memo.Lines().Add("earlier");
        ConsoleEcho echo;
        bool marker = false;
        for (const QByteArray &bytes : c.pieces) {
            const ConsoleEcho::Piece piece = echo.Take(bytes);
            ConsoleEcho::Show(memo.Lines(), piece);
            marker = marker || piece.errorMarker;
        }
        EXPECT_EQ(Lines(memo), QStringList{"earlier"} + c.lines) << c.name;
        EXPECT_EQ(marker, c.marker) << c.name;
    }
}

// The lines the memo held when an open line was continued by replacing it with itself and
// the piece. In terms of the memo's text, which ends with CR LF: a piece that starts a line
// goes after the text with a CR LF of its own; a piece that continues the open line goes
// just before the text's final CR LF.
QStringList LinesBySplicingText(const std::vector<QByteArray> &pieces)
{
    QString text = QStringLiteral("earlier\r\n");
    bool lineEnded = true;
    for (const QByteArray &bytes : pieces) {
        const QString piece = NormalizeLineBreaks(QString::fromLatin1(bytes));
        if (piece.isEmpty())
            continue;
        if (lineEnded)
            text += piece + QStringLiteral("\r\n");
        else
            text.insert(text.size() - 2, piece);
        lineEnded = piece.endsWith(u'\n');
    }
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

TEST(ConsoleEcho, AnOpenLineContinuedPieceByPieceHoldsTheLinesOfTheSplicedText)
{
    const QByteArray outputs[] = {
        "progress\r10%\r20%\r30%", // lone CRs redraw a count, the line never ends
        "a\r\nb\r\n",               // CR LF, a read may part them
        "x\ny\n\nz",                // lone LFs and an empty line
        "a\r\r\nb\r",               // CR CR LF; a CR at the very end
        "\r\n\r\n\n",              // line ends alone
        "no line end at all",
        "ERROR: x\rmore\n\rnext",
    };
    for (const QByteArray &output : outputs) {
        // Every way of reading it in one, two or three pieces, and byte by byte.
        std::vector<std::vector<QByteArray>> readings;
        for (qsizetype i = 0; i <= output.size(); ++i)
            for (qsizetype j = i; j <= output.size(); ++j)
                readings.push_back({output.left(i), output.mid(i, j - i), output.mid(j)});
        std::vector<QByteArray> bytes;
        for (const char c : output)
            bytes.push_back(QByteArray(1, c));
        readings.push_back(bytes);
        for (const std::vector<QByteArray> &pieces : readings) {
            qv::Memo memo;
            memo.Lines().Add("earlier");
            ConsoleEcho echo;
            for (const QByteArray &piece : pieces)
                ConsoleEcho::Show(memo.Lines(), echo.Take(piece));
            QByteArrayList cut(pieces.begin(), pieces.end());
            ASSERT_EQ(Lines(memo), LinesBySplicingText(pieces)) << cut.join('|').toStdString();
            // The screen shows each line, its CRs and LFs left out.
            memo.ShowPending();
            QStringList shown;
            for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
                shown.append(b.text());
            QStringList expected = Lines(memo);
            for (QString &line : expected)
                line.remove(u'\r').remove(u'\n');
            ASSERT_EQ(shown, expected) << cut.join('|').toStdString();
        }
    }
}

TEST(ConsoleEcho, FirstPieceOfEveryChildStartsANewLine)
{
    qv::Memo memo;
    memo.Lines().Add("earlier");
    for (const char *text : {"first child, open line", "second child"}) {
        ConsoleEcho echo;
        ConsoleEcho::Show(memo.Lines(), echo.Take(text));
    }
    EXPECT_EQ(Lines(memo), (QStringList{"earlier", "first child, open line", "second child"}));
}

class RunChildTest : public MainWindowTest {
protected:
    // Shown as the program's main window from a settings file that is then removed, so
    // that the file's return tells that closing saved the selection.
    void ShowAsMainWindowWithoutSettingsFile()
    {
        QFile settings(WorkPath("frmwrk.cnf"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("2\r\n120\r\n2006\r\n5\r\n121\r\n2006\r\n0\r\n");
        settings.close();
        qv::Form::SetMainForm(form_);
        form_->show();
        ASSERT_TRUE(QFile::remove(WorkPath("frmwrk.cnf")));
    }
    std::vector<QWidget *> RunControls() const
    {
        return {form_->MnuFile, form_->MnuAnalysis, form_->MnuHelp, form_->GroupBox1, form_->GroupBox2, form_->ToolBar1};
    }
};

TEST_F(RunChildTest, ChildThatPrintsNothingAddsOneEmptyLine)
{
    form_->RunChild(kHelper);
    EXPECT_EQ(Added(), QStringList{""});
    EXPECT_FALSE(form_->ErrorFound());
}

TEST_F(RunChildTest, JoinedOutputScrollsIntoStatusAndTheMarkerSetsTheFlag)
{
    form_->RunChild(kHelper, {"out:Reading\\n", "sleep:30", "err:ERROR: No input data available\\n", "sleep:30",
                              "out:done"});
    EXPECT_EQ(Added(), (QStringList{"Reading", "", "ERROR: No input data available", "", "done", ""}));
    EXPECT_TRUE(form_->ErrorFound());
    EXPECT_EQ(form_->Console, nullptr);
}

// A NUL byte in a piece hides neither the lines after it nor a marker among them.
TEST_F(RunChildTest, OutputAfterANulByteIsShownAndItsMarkerSetsTheFlag)
{
    const struct Case {
        const char *name;
        QStringList steps;
        QStringList added;
        bool flagged;
    } cases[] = {
        {"marker after a NUL in one write", {"out:abc\\0ERROR: x\\r\\nnext line\\r\\n"},
         {"abc\uFFFDERROR: x", "next line", "", ""}, true},
        {"marker at the start of a write after a NUL", {"out:ok\\0", "sleep:30", "err:\\0ERROR: y\\n"},
         {"ok\uFFFD\uFFFDERROR: y", "", ""}, true},
        {"NUL without a marker", {"out:a\\0b\\n"}, {"a\uFFFDb", "", ""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form_->Status->Lines().Clear();
        form_->Status->Lines().Add("earlier");
        form_->SetErrorFlag(false);
        form_->RunChild(kHelper, c.steps);
        EXPECT_EQ(Added(), c.added);
        EXPECT_EQ(form_->ErrorFound(), c.flagged);
    }
}

TEST_F(RunChildTest, FlagIsNeverClearedByALaterCleanChild)
{
    form_->SetErrorFlag(true);
    form_->RunChild(kHelper, {"out:fine\\n"});
    EXPECT_TRUE(form_->ErrorFound());
}

TEST_F(RunChildTest, ReturnsWhenTheChildEndsAndSaysSoOfAProcessStillHoldingItsOutput)
{
    const QString held =
        "qv_child_helper has ended; a process it started still holds its output, which is no longer shown.";
    const struct Case {
        const char *name;
        QStringList steps;
        QStringList added; // "<pid>" stands for the pid the left process printed
        bool ranWell;
    } cases[] = {
        {"helper that ends before the child", {"fork:50:helper\\n", "sleep:300", "out:parent\\n"},
         {"helper", "", "parent", "", ""}, true},
        {"helper left running", {"grandchild:60000", "sleep:300", "out:parent\\n"},
         {"grandchild:<pid>", "", "parent", "", held, ""}, true},
        {"helper left running by a child that fails",
         {"grandchild:60000", "sleep:300", "close", "sleep:100", "exit:3"},
         {"grandchild:<pid>", "", held, "ERROR: qv_child_helper ended with exit status 3", ""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form_->Status->Lines().Clear();
        form_->Status->Lines().Add("earlier");
        form_->SetErrorFlag(false);
        QElapsedTimer timer;
        timer.start();
        const bool ranWell = form_->RunChild(kHelper, c.steps);
        const qint64 elapsed = timer.elapsed();
        const QStringList added = Added();
        const pid_t left = added.isEmpty() ? 0 : pid_t(added.first().section(':', 1).toInt());
        const char state = left > 0 ? ProcessState(left) : 0;
        if (left > 0)
            ::kill(left, SIGKILL);

        QStringList expected = c.added;
        expected.replaceInStrings("<pid>", QString::number(left));
        EXPECT_EQ(added, expected);
        EXPECT_EQ(ranWell, c.ranWell);
        // The line is no error: only the child's own end fails the run.
        EXPECT_EQ(form_->ErrorFound(), !c.ranWell);
        if (c.added.contains(held)) {
            EXPECT_LT(elapsed, 5000) << "the helper lives a minute";
            EXPECT_TRUE(state != 0 && state != 'Z') << "the helper is left running, state " << state;
        }
    }
}

TEST_F(RunChildTest, ProgramThatCannotStartIsReportedAndFailsTheRun)
{
    const QString missing = dir_.path() + "/Tarsel_download";
    form_->RunChild(missing, {"LASTDAY"});
    const QStringList added = Added();
    ASSERT_EQ(added.size(), 2);
    EXPECT_TRUE(added[0].startsWith("ERROR: ")) << added[0].toStdString();
    EXPECT_TRUE(added[0].contains(missing)) << added[0].toStdString();
    EXPECT_EQ(added[1], "");
    EXPECT_TRUE(form_->ErrorFound());
    for (QWidget *control : RunControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(RunChildTest, RunControlsAreDisabledWhileTheChildRunsAndEnabledAfter)
{
    std::vector<bool> during;
    bool consoleSet = false;
    // Runs at the first pumping of the message queue, while the child sleeps.
    QTimer::singleShot(0, [&] {
        for (QWidget *control : RunControls())
            during.push_back(control->isEnabled());
        during.push_back(form_->MnuAnalysis->menuAction()->isEnabled());
        during.push_back(form_->BtnUDRE->isEnabled());
        consoleSet = form_->Console != nullptr;
    });
    form_->RunChild(kHelper, {"sleep:100", "out:x\\n"});
    EXPECT_EQ(during, std::vector<bool>(8, false));
    EXPECT_TRUE(consoleSet);
    for (QWidget *control : RunControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form_->MnuAnalysis->menuAction()->isEnabled());
    EXPECT_TRUE(form_->BtnUDRE->isEnabled());
}

TEST_F(RunChildTest, ClosingTheMainWindowDuringARunSavesAtOnceAndEndsTheChildAndTheRun)
{
    ASSERT_NO_FATAL_FAILURE(ShowAsMainWindowWithoutSettingsFile());
    const int before = form_->Status->Lines().Count();
    bool savedAtClose = false;
    QTimer::singleShot(0, [&] {
        form_->close();
        savedAtClose = QFile::exists(WorkPath("frmwrk.cnf"));
    });
    EXPECT_THROW(form_->RunChild(kHelper, {"sleep:100", "out:after the close\\n"}), qv::AbortError);
    // Once closing, no further child starts.
    EXPECT_THROW(form_->RunChild(kHelper, {"out:a later child\\n"}), qv::AbortError);
    qv::Form::SetMainForm(nullptr);
    EXPECT_TRUE(savedAtClose);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->Status->Lines().Strings().mid(before), QStringList{});
    EXPECT_EQ(form_->Console, nullptr);
}

TEST_F(RunChildTest, EventsAndACloseRequestAreServedWhileTheChildIsSilent)
{
    ASSERT_NO_FATAL_FAILURE(ShowAsMainWindowWithoutSettingsFile());
    const QStringList silence{"before the silence", ""};
    int silentTicks = 0;
    bool savedAtClose = false;
    // Ticks that come while Status holds the first line only: during the child's silence.
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (Added() != silence)
            return;
        if (++silentTicks == 5) {
            form_->close();
            savedAtClose = QFile::exists(WorkPath("frmwrk.cnf"));
        }
    });
    ticker.start();
    EXPECT_THROW(form_->RunChild(kHelper, {"out:before the silence\\n", "sleep:2000", "out:after it\\n"}),
                 qv::AbortError);
    ticker.stop();
    qv::Form::SetMainForm(nullptr);
    EXPECT_GE(silentTicks, 5);
    EXPECT_TRUE(savedAtClose);
    EXPECT_FALSE(form_->isVisible());
    // The child was ended in its silence: it never wrote its last line.
    EXPECT_EQ(Added(), silence);
}
