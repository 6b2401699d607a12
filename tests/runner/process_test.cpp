// The child process layer against a real child program (the helper of this folder).
#include "platform/core/Process.h"
#include "tests/runner/ProcessState.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using qv::ChildProcess;

namespace {

// Path of the helper program, fixed at build time by QV_CHILD_HELPER; every test starts it and
// passes its steps as arguments.
const QString kHelper = QStringLiteral(QV_CHILD_HELPER);

// What one run delivered: all output joined, each piece as ReadPieces handed it over, and how
// often the pump callback was called.
struct Output {
    QByteArray text;
    std::vector<QByteArray> pieces;
    int pumps = 0;
};

// Starts the helper, reads until ReadPieces reports the output's end, then calls Finish; a program
// that cannot start makes Start throw before anything is read.
Output RunHelper(const QStringList &steps)
{
    Output o;
    ChildProcess child;
    child.Start(kHelper, steps);
    child.ReadPieces([&] { ++o.pumps; },
                     [&](const QByteArray &piece) {
                         o.pieces.push_back(piece);
                         o.text += piece;
                     });
    child.Finish();
    return o;
}

} // namespace

TEST(ChildProcess, JoinsStandardOutputAndErrorInTheOrderWritten)
{
    // The 20 ms sleeps let each write land before the next; "two" must appear between the others,
    // so both streams share one pipe and keep the order written.
    const Output o = RunHelper({"out:one\\n", "sleep:20", "err:two\\n", "sleep:20", "out:three\\n"});
    EXPECT_EQ(o.text, "one\ntwo\nthree\n");
}

TEST(ChildProcess, GivesAnEmptyStandardInputThatEnds)
{
    // The step's reply must end in 0 without the run hanging, so the child's standard input has
    // nothing in it and ends.
    EXPECT_EQ(RunHelper({"stdin"}).text, "stdin:0\n");
}

// The pid a "grandchild:MS" step printed, or 0.
pid_t GrandchildIn(const QByteArray &text)
{
    const qsizetype at = text.indexOf("grandchild:");
    // 11 is the length of "grandchild:"; for "grandchild:4242\n" the digits run from there to the
    // newline, giving 4242, and text that is not a number gives 0.
    return at < 0 ? 0 : pid_t(text.mid(at + 11, text.indexOf('\n', at) - at - 11).toInt());
}

bool Runs(pid_t pid)
{
    // 0 means no such process and 'Z' a zombie; anything else counts as running.
    const char state = ProcessState(pid);
    return state != 0 && state != 'Z';
}

TEST(ChildProcess, ReadingEndsWithTheChildAndLeavesWhatItStartedRunning)
{
    using End = ChildProcess::OutputEnd;
    const QByteArray big(100000, 'b'); // more than the pipe holds: the child ends only once most is read
    const struct Case {
        const char *name;
        QStringList steps;
        QByteArray text; // "<pid>" stands for the grandchild's pid
        End end;
        int status;
    } cases[] = {
        {"helper ends before the child",
         {"fork:50:helper\\n", "sleep:300", "out:parent\\n"},
         "helper\nparent\n",
         End::Closed,
         0},
        {"helper holds the output on", {"grandchild:60000", "sleep:300", "out:parent done\\n"},
         "grandchild:<pid>\nparent done\n", End::LeftHeld, 0},
        {"child closed its output and ended later",
         {"grandchild:60000", "sleep:300", "close", "sleep:200", "exit:3"},
         "grandchild:<pid>\n",
         End::LeftHeld,
         3},
        {"child fills the pipe as it ends",
         {"grandchild:60000", "sleep:300", "out:" + QString::fromLatin1(big)},
         "grandchild:<pid>\n" + big,
         End::LeftHeld,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        ChildProcess child;
        child.Start(kHelper, c.steps);
        QByteArray text;
        const End end = child.ReadPieces([] {}, [&](const QByteArray &piece) { text += piece; });
        // Asked with an empty pump, after reading, so only the child's end is awaited.
        const qv::ChildEnd childEnd = child.WaitForEnd({});
        child.Finish();
        const qint64 elapsed = timer.elapsed();
        // The grandchild's state is taken before the kill below, and the kill always follows so no
        // helper outlives the test case.
        const pid_t grandchild = GrandchildIn(text);
        const bool left = grandchild > 0 && Runs(grandchild);
        if (grandchild > 0)
            ::kill(grandchild, SIGKILL);

        EXPECT_EQ(end, c.end);
        // Put the grandchild's real pid where the expected text has "<pid>".
        EXPECT_EQ(text, QByteArray(c.text).replace("<pid>", QByteArray::number(grandchild)));
        EXPECT_EQ(childEnd.kind, qv::ChildEnd::Kind::Exited);
        EXPECT_EQ(childEnd.value, c.status);
        // When a grandchild holds the output, reading must still end with the child: 5 s is far
        // below the grandchild's minute, and the grandchild must still be running.
        if (c.end == End::LeftHeld) {
            EXPECT_LT(elapsed, 5000) << "the helper lives a minute";
            EXPECT_TRUE(left) << "nothing ends the helper";
        }
    }
}

TEST(ChildProcess, AProcessLeftHoldingTheOutputWritesOnUnharmed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath("written");
    ChildProcess child;
    // Far more than the pipe holds, after the reading has ended.
    child.Start(kHelper, {"flood:300:1000000:" + written, "out:bye\\n"});
    QByteArray text;
    EXPECT_EQ(child.ReadPieces([] {}, [&](const QByteArray &piece) { text += piece; }),
              ChildProcess::OutputEnd::LeftHeld);
    child.Finish();
    EXPECT_EQ(text, "bye\n");
    // Not there yet when Finish returns, so the flood still lies ahead of the process holding the
    // output.
    EXPECT_FALSE(QFile::exists(written));
    // Neither ended by a broken pipe nor stuck on a full one.
    QElapsedTimer timer;
    timer.start();
    // Polls every 10 ms for up to 10 s for the file the flood step writes once done.
    while (!QFile::exists(written) && timer.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(written));
}

TEST(ChildProcess, InheritsCurrentDirectoryAndEnvironment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder is changed only for this run and put back right after it, before any check.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    qputenv("QV_RUNNER_PROBE", "probe value");
    const Output o = RunHelper({"cwd", "env:QV_RUNNER_PROBE"});
    QDir::setCurrent(before);
    // canonicalPath resolves links in the temporary path, so it matches a folder reported in
    // resolved form.
    EXPECT_EQ(o.text, (QDir(dir.path()).canonicalPath() + "\nprobe value\n").toLocal8Bit());
}

TEST(ChildProcess, DeliversPiecesOfAtMost256BytesAndPumpsAroundEachRead)
{
    const QByteArray big(1000, 'x');
    const Output o = RunHelper({"out:" + QString::fromLatin1(big)});
    EXPECT_EQ(o.text, big);
    // 1000 bytes in pieces of at most 256 need at least 4 pieces.
    ASSERT_GE(o.pieces.size(), 4u);
    for (const QByteArray &p : o.pieces)
        EXPECT_LE(p.size(), 256);
    // Before every read and after every piece, and more while the output is awaited.
    EXPECT_GE(o.pumps, 2 * int(o.pieces.size()) + 1);
}

TEST(ChildProcess, ProgramThatCannotStartThrowsNamingIt)
{
    QTemporaryDir dir;
    // Neither path can be executed: one names nothing, the other a plain text file without execute
    // permission.
    const QString missing = dir.path() + "/no_such_program";
    const QString notExecutable = dir.path() + "/plain.txt";
    QFile f(notExecutable);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text\n");
    f.close();
    for (const QString &program : {missing, notExecutable}) {
        ChildProcess child;
        try {
            child.Start(program, {});
            FAIL() << "started " << program.toStdString();
        } catch (const qv::ProcessStartError &e) {
            EXPECT_NE(std::string(e.what()).find(program.toStdString()), std::string::npos) << e.what();
        }
        char buf[8];
        // After a failed Start the object stays usable, and a read gives 0 as at the output's end.
        EXPECT_EQ(child.Read(buf, sizeof buf), 0);
    }
}

TEST(ChildProcess, ChildThatClosesItsOutputAndLivesOnNeverHoldsUpTheCaller)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString go = dir.filePath("go");
    ChildProcess child;
    child.Start(kHelper, {"out:bye\\n", "close", "waitfor:20000:" + go});
    QByteArray text;
    // An empty pump is accepted.
    child.ReadPieces({}, [&](const QByteArray &piece) { text += piece; });
    EXPECT_EQ(text, "bye\n");
    // Pid is read before Finish, which the check below outlives.
    const pid_t pid = child.Pid();
    child.Finish();
    // Finish came back while the child still runs (it waits for the file for 20 seconds).
    const char state = ProcessState(pid);
    EXPECT_TRUE(state != 0 && state != 'Z') << "state " << state;

    // Once it ends it is reaped: no process is left behind, not even a zombie.
    QFile(go).open(QIODevice::WriteOnly);
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 10 s until no state is found: the ended child was reaped, not left as a
    // zombie.
    while (ProcessState(pid) != 0 && timer.elapsed() < 10000)
        QThread::msleep(10);
    EXPECT_EQ(ProcessState(pid), 0);
}

TEST(ChildProcess, WaitForEndTellsHowTheChildEndedAndServesEventsMeanwhile)
{
    using Kind = qv::ChildEnd::Kind;
    const struct Case {
        const char *name;
        QStringList steps;
        Kind kind;
        int value;
        bool waits; // the child outlives its output for a while
    } cases[] = {
        {"status 0", {"out:x\\n"}, Kind::Exited, 0, false},
        {"status 3", {"exit:3"}, Kind::Exited, 3, false},
        {"segmentation fault", {"out:x\\n", "raise:11"}, Kind::Signalled, 11, false},
        {"killed", {"raise:9"}, Kind::Signalled, 9, false},
        {"closes its output, works on and ends with status 5", {"close", "sleep:300", "exit:5"}, Kind::Exited,
         5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        child.Start(kHelper, c.steps);
        // All output is drained first, so WaitForEnd only waits for the process.
        child.ReadPieces({}, [](const QByteArray &) {});
        int pumps = 0;
        const qv::ChildEnd end = child.WaitForEnd([&] { ++pumps; });
        EXPECT_EQ(end.kind, c.kind);
        EXPECT_EQ(end.value, c.value);
        EXPECT_EQ(end.Normal(), c.kind == Kind::Exited && c.value == 0);
        if (c.waits) {
            // The child sleeps 300 ms after closing its output; at least 5 pumps show WaitForEnd
            // keeps calling the pump while it waits.
            EXPECT_GE(pumps, 5) << "events are served while the child works on";
        }
        // Reaped: nothing is left behind, and nothing more is known.
        EXPECT_EQ(child.WaitForEnd({}).kind, Kind::Unknown);
    }
}

TEST(ChildProcess, WaitForEndKnowsNothingOfAChildStoppedMeanwhile)
{
    ChildProcess child;
    child.Start(kHelper, {"close", "term:default", "sleep:20000"});
    child.ReadPieces({}, [](const QByteArray &) {});
    const pid_t pid = child.Pid();
    // Stop, run from inside WaitForEnd's pump, reaps the child itself, so WaitForEnd has no status
    // left to report.
    const qv::ChildEnd end = child.WaitForEnd([&] { child.Stop({}); });
    EXPECT_EQ(end.kind, qv::ChildEnd::Kind::Unknown);
    EXPECT_EQ(ProcessState(pid), 0);
}

TEST(ChildProcess, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    // Blanks, quotes and shell characters stay inside their argument.
    const Output o = RunHelper({"out:a b;$(echo x) 'q' *\\n"});
    // The helper turns the escaped "\\n" into a newline, as in the other tests; the rest of the
    // argument must come back byte for byte.
    EXPECT_EQ(o.text, "a b;$(echo x) 'q' *\n");
}

// Ended: no such process any more, or one that has ended and waits to be reaped by whoever
// adopted it (the child's own parent reaps it; an orphan's adopter may never do so).
bool Ended(pid_t pid)
{
    const char state = ProcessState(pid);
    // Unlike Runs, a zombie counts here, since an orphan's adopter may never reap it.
    return state == 0 || state == 'Z';
}

TEST(ChildProcess, StopEndsTheChildAndWhatItStartedFromInsideTheReadsAndEndsThem)
{
    // The 60 s sleep keeps "after the sleep" from ever being printed unless Stop fails to end the
    // child.
    const QStringList ready{"out:ready\\n", "sleep:60000", "out:after the sleep\\n"};
    const struct Case {
        const char *name;
        QStringList steps;
        bool needsKill; // a member of the group ignores the polite signal
    } cases[] = {
        {"both end on SIGTERM", QStringList{"grandchild:60000"} + ready, false},
        {"child ignores SIGTERM", QStringList{"grandchild:60000", "term:ignore"} + ready, true},
        {"grandchild ignores SIGTERM", QStringList{"term:ignore", "grandchild:60000", "term:default"} + ready, true},
        {"child has closed its output", QStringList{"grandchild:60000", "close"} + ready, false},
    };
    // Milliseconds Stop waits after the polite signal before killing.
    const int grace = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        child.Start(kHelper, c.steps);
        const pid_t pid = child.Pid();
        QByteArray text;
        pid_t grandchild = 0;
        int pumpsWhileStopping = 0;
        bool stopping = false;
        QElapsedTimer stopTime;
        // Stopped from the pump, as a program that serves its events while reading does.
        child.ReadPieces(
            [&] {
                // After Stop has been called, later pumps from ReadPieces only count, so Stop is
                // never entered twice.
                if (stopping) {
                    ++pumpsWhileStopping;
                    return;
                }
                const qsizetype at = text.indexOf("grandchild:");
                // A child that closed its output never delivers "ready", so its steps alone make
                // it ready.
                const bool childReady = text.contains("ready\n") || c.steps.contains("close");
                // Waits until the grandchild's pid line is complete.
                if (at < 0 || text.indexOf('\n', at) < 0 || !childReady)
                    return;
                grandchild = pid_t(text.mid(at + 11, text.indexOf('\n', at) - at - 11).toInt());
                // One group led by the child, the grandchild in it.
                EXPECT_EQ(::getpgid(pid), pid);
                EXPECT_EQ(::getpgid(grandchild), pid);
                stopping = true;
                stopTime.start();
                // Stop is called from inside ReadPieces' pump, with its own pump counting calls
                // made while it waits.
                child.Stop([&] { ++pumpsWhileStopping; }, grace);
            },
            [&](const QByteArray &piece) { text += piece; });
        // Fails when the output ended before the pump ever saw the pid line; the text read so far
        // is shown.
        ASSERT_TRUE(stopping) << text.toStdString();
        EXPECT_FALSE(text.contains("after the sleep"));
        EXPECT_EQ(ProcessState(pid), 0) << "the child is reaped";
        // The grandchild may be left as a zombie, since whoever adopted it reaps it.
        EXPECT_TRUE(Ended(grandchild)) << "state " << ProcessState(grandchild);
        if (c.needsKill) {
            // When one member ignores SIGTERM, the kill must wait at least the 300 ms grace,
            // during which the pump keeps being called.
            EXPECT_GE(stopTime.elapsed(), grace) << "killed before its grace had passed";
            EXPECT_GT(pumpsWhileStopping, 0);
        }
        char buf[8];
        // After Stop, reading gives 0 as at the output's end.
        EXPECT_EQ(child.Read(buf, sizeof buf), 0);
    }
}
