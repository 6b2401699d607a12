#pragma once
// A child program started from an argument vector (never through a shell), with its
// standard output and standard error joined into one pipe and an empty standard input.
// The output is read until every process holding the pipe's write end has closed it, or
// until the child itself has ended: then what it left in the pipe is read and the rest is
// not waited for, so a process it started and left running (a helper, a plot window) never
// holds up the caller; that process is left alone, and what it writes later is discarded.
// The child leads a process group of its own, which whatever it starts joins, so that Stop
// can end them all.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <sys/types.h>

namespace qv {

// The program could not be started; what() names the program and the reason.
struct ProcessStartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a child ended, as far as its parent can tell.
struct ChildEnd {
    enum class Kind {
        Unknown,  // not seen: stopped, reaped elsewhere, or never started
        Exited,   // value is the exit status
        Signalled, // value is the signal that ended it
        Lost       // the guard that started it ended while it ran: nothing tells how it ends
    };
    Kind kind = Kind::Unknown;
    int value = 0;

    bool Normal() const { return kind == Kind::Exited && value == 0; }
};

class ChildProcess {
public:
    ChildProcess() = default;
    // Closes the pipe and reaps the child if that has not happened yet.
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts program (a path, not searched in PATH) with the arguments, in the current
    // directory and environment of this process, in a session of its own, and so in a
    // process group of its own whose id is its process id. Its standard
    // input is a pipe already closed at our end, so a child that reads it sees the end.
    // While ChildGuard runs, the guard starts it and is its parent (see ChildGuard); pump
    // runs every kPumpIntervalMs while the guard is asked. Throws ProcessStartError when it
    // cannot be started.
    void Start(const QString &program, const QStringList &arguments, const std::function<void()> &pump = {});

    // Reads up to size bytes of output, waiting until some arrive. Returns 0 once the
    // output has ended (or the read failed), the number of bytes read otherwise.
    qint64 Read(char *buffer, qint64 size);

    // How the reading of the output ended.
    enum class OutputEnd {
        Closed,   // every process holding it closed it (or a read failed, or Stop closed it)
        LeftHeld, // the child ended while a process it started still holds it
    };

    // Reads the output in pieces of at most pieceSize bytes until it ends or the child has
    // ended; in the second case the bytes already in the pipe are read and the return comes
    // without waiting for more. pump runs before each read, after each piece has gone to
    // onPiece, and every kPumpIntervalMs while the child is silent, so a caller on the GUI
    // thread keeps its windows painted and serves its events however long the child works
    // without a word. A child that ended is reaped here, and WaitForEnd tells how it ended.
    OutputEnd ReadPieces(const std::function<void()> &pump,
                         const std::function<void(const QByteArray &)> &onPiece, int pieceSize = 256);

    // Waits until the child itself has ended, running pump every kPumpIntervalMs meanwhile,
    // and reaps it: after its output has ended the child may still be at work (it closed
    // its output early) or about to exit. Returns how it ended, once (for a child that
    // ReadPieces reaped, at once); Unknown once Stop or Finish has run, also when pump
    // called either of them.
    ChildEnd WaitForEnd(const std::function<void()> &pump);

    // The longest wait for output between two pumps of ReadPieces.
    static constexpr int kPumpIntervalMs = 20;

    // Closes our end of the pipe and reaps the child: at once when it has ended, else on a
    // thread of its own when it ends, so that a child that closed its output and lives on
    // never blocks the caller. Called after ReadPieces; safe to call more than once. Never
    // signals anything: what the child left running stays.
    void Finish();

    // Ends the child and every process of its group: SIGTERM to the group, then SIGKILL to
    // it when a member still runs after graceMs. Waits at most graceMs + kKillWaitMs, running
    // pump every kPumpIntervalMs meanwhile; output that comes meanwhile is dropped. Returns
    // with the child reaped (or left to a reaper thread if even SIGKILL has not ended it
    // yet) and the output closed, so that a ReadPieces under way returns at once. A process
    // that has left the group is not reached. Signals nothing once Finish has run or the
    // child has been reaped: what an ended child left running is not ours to end.
    void Stop(const std::function<void()> &pump, int graceMs = kStopGraceMs);

    // How long a stopped group has to end by itself before it is killed.
    static constexpr int kStopGraceMs = 2000;
    // How long Stop waits for a killed group to be gone.
    static constexpr int kKillWaitMs = 2000;

    pid_t Pid() const { return pid_; }

private:
    // Starts the child through the guard: false when the guard did not take the start (it
    // does not answer, or has gone), and the start is to be made otherwise.
    bool StartThroughGuard(const QByteArray &program, const std::vector<QByteArray> &arguments,
                           const std::function<void()> &pump, int answerMs);
    // Reads what the guard has told of the child, without waiting.
    void ReadReports();
    // Asks the guard to signal the child's group.
    void AskSignal(int sig);
    // Whether a read would come back at once (output, the end of it, or a failure it
    // reports), waiting at most timeoutMs for that.
    bool OutputReady(int timeoutMs) const;
    // Waits, pumping and dropping output, until no member of the child's group runs or
    // timeoutMs have passed; true when none runs.
    bool WaitGroupGone(const std::function<void()> &pump, int timeoutMs);
    // Reaps the child when it has ended, without waiting, and keeps how it ended for
    // WaitForEnd; true once it is reaped.
    bool ReapIfEnded();

    pid_t pid_ = -1;
    int outRead_ = -1;
    std::optional<ChildEnd> reapedEnd_;
    // The link to the guard that started the child; -1 for a child started here, or once the
    // guard has gone (then how it ends is not known, and it is no longer ours to signal).
    int guardLink_ = -1;
    bool guarded_ = false;
    pid_t askedGuard_ = 0; // the guard asked to start the child
    std::optional<ChildEnd> guardEnd_; // told by the guard, not taken by ReapIfEnded yet
    bool released_ = false;            // the guard has let the group's id go
    std::chrono::steady_clock::time_point lastLook_; // at the system, for an end the guard has not told
};

// Ends every child's process group when this process ends, however it ends (a close, a
// crash, SIGKILL, the out-of-memory killer), and never signals a process that is not one of
// them. A small program, kName, started once, starts every child for this process and is its
// parent: it keeps an ended child unreaped until no process of its group runs, so the group's
// id cannot pass to another process while the guard may still signal it. Stop asks the guard
// to signal; when this process has gone, the guard sends the groups it still holds SIGTERM,
// SIGKILL after kGraceMs to what still runs, and exits. Each child gets the descriptor the
// guard keeps (a folder lock's) as its descriptor 3, so that the lock is held while anything
// this process ran still runs.
//
// A guard that dies is replaced at once; what it had started is no longer reached by any
// guard (its id may pass on as soon as the system reaps it), and holds the lock until it ends.
// A guard that does not answer a start within kAnswerMs (stopped, say) is left as it is, to
// end what it started once it goes on, and a new one takes the starts from then on.
//
// Start and Check are called on the thread that runs the event loop.
class ChildGuard {
public:
    static constexpr const char *kName = "Quorvel-guard";

    // Starts the guard program once per process; true when it runs. Until then children are
    // started here and not guarded. keepOpen is a descriptor the guard keeps until it has
    // finished and gives to every child (a folder lock's, say), so that nothing new in that
    // folder starts beside processes still running.
    static bool Start(const QString &guardProgram, int keepOpen = -1);
    // The guard program beside this process's own program.
    static QString ProgramBesideThisOne();

    // A guard that died or did not answer while this process ran, and the one started in its
    // place.
    struct Replacement {
        pid_t ended = 0;        // the guard that died, now reaped, or that did not answer
        bool answered = true;   // false: it did not answer, and runs on as it is
        ChildEnd end;           // how it ended
        pid_t started = 0;      // the new guard; 0 when none could be started (tried again at each Check)
    };
    // Called with each replacement, on the thread that ran Check.
    static void OnReplaced(std::function<void(const Replacement &)> handler);
    // Whether the guard has died: then reaps it, starts a new one that keeps the same
    // descriptor, and calls the OnReplaced handler. Runs by itself before each child starts,
    // and from the event loop as soon as a guard's end shows.
    static void Check();

    // The guard's process id; 0 when none runs.
    static pid_t Pid();

    static constexpr int kGraceMs = 1000;
    // How long a start waits for the guard to take it.
    static constexpr int kAnswerMs = 2000;
};

} // namespace qv
