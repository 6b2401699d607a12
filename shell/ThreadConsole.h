#pragma once
// The runner of one child program: starts it hidden, copies its console output into a
// memo piece by piece as it arrives, and raises the run's error flag when the output holds
// the error marker. Everything happens on the GUI thread; the window stays responsive
// through the message pumping around each read and while the child is silent.
#include "platform/gui/Memo.h"

#include "platform/core/Process.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The text in a child's output that marks the run as failed.
inline const QString kErrorMarker = QStringLiteral("ERROR:");

// Puts a CR before every LF that does not directly follow one; a lone CR stays as it is.
QString NormalizeLineBreaks(const QString &text);

// What the pieces of one child's output do to the memo, decided without a memo or a child
// so that the rules can be checked by themselves. One object serves one child.
class ConsoleEcho {
public:
    struct Piece {
        QString text;       // the piece with its line breaks normalised
        bool continuesLine; // appended to the open last line rather than added as new lines
        bool errorMarker;   // "ERROR:" seen, also when the previous piece held its start
    };

    // Takes the bytes of one read, every one of them: a NUL byte becomes U+FFFD, as does a
    // byte that is no UTF-8.
    Piece Take(const QByteArray &bytes);

    // Shows a piece in the memo: new lines, or the rest of the memo's open last line.
    static void Show(qv::MemoLines &lines, const Piece &piece);

private:
    // The first bytes of a character that two reads split, carried to the next piece.
    QByteArray open_;
    bool lineEnded_ = true;
    QString tail_; // the end of the previous piece, too short to hold a whole marker
};

class TThreadConsole {
public:
    // No thread is ever started: the caller runs Execute on the GUI thread itself.
    TThreadConsole() = default;
    TThreadConsole(const TThreadConsole &) = delete;
    TThreadConsole &operator=(const TThreadConsole &) = delete;

    // The program's full path and its arguments, passed to it as they are.
    void SetCommand(const QString &program, const QStringList &arguments);
    void SetMemo(qv::Memo *memo);
    // Asked each time events have been served while the child runs: once it gives true, the
    // child and the processes it started are ended (events still served meanwhile) and
    // Execute returns.
    void SetStopRequest(std::function<bool()> stopRequested);

    // Runs the child and returns when its output has ended or the child itself has: what it
    // left in the pipe is shown, and a process it started that still holds the output gets
    // one line in the memo and is left running; or returns when a stop request has ended
    // the child and the processes it started.
    void Execute();
    // The child was ended by a stop request.
    bool Stopped() const { return stopped_; }
    // Whether the child could be started, and how it ended.
    bool Started() const { return started_; }
    qv::ChildEnd End() const { return end_; }

private:
    void RunCaptured();
    qv::ChildProcess::OutputEnd ReadChildOutput(qv::ChildProcess &child, const std::function<void()> &pump);
    void AddLine(const QString &line);
    static void FlagError();

    QString program_;
    QStringList arguments_;
    QPointer<qv::Memo> memo_;
    std::function<bool()> stopRequested_;
    bool stopped_ = false;
    bool started_ = false;
    qv::ChildEnd end_;
};

// The Status line of a child that ended abnormally ("ERROR: QV_LTC ended by signal 11
// (Segmentation fault)", "ERROR: QV_LTC ended with exit status 3"), or an empty text for a
// child that ended normally. With exitStatusCounts false only an end by a signal is abnormal.
QString AbnormalEndLine(const QString &program, const qv::ChildEnd &end, bool exitStatusCounts);

// The Status line of a child that has ended while a process it started still holds its
// output ("QV_LTC has ended; a process it started still holds its output, which is no longer
// shown."). Not an error: the child's own end decides the run.
QString OutputLeftHeldLine(const QString &program);

// The Status line of a child whose guard ended while it ran ("QV_MONITOR: how it ended is
// not known, as the Quorvel-guard that started it ended while it ran."). Not an error: the
// run goes on as the child's output decides.
QString EndNotKnownLine(const QString &program);

// The Status line of a guard that died or does not answer (stopped, say) and the one started
// in its place ("Quorvel-guard (process 1234) ended by signal 9 (Killed); a new Quorvel-guard
// (process 1240) takes its place."). Not an error: the run goes on.
QString GuardReplacedLine(const qv::ChildGuard::Replacement &replacement);
