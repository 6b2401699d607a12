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
        Signalled // value is the signal that ended it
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
    // Throws ProcessStartError when it cannot be started.
    void Start(const QString &program, const QStringList &arguments);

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
};

// Ends every child's process group when this process ends, however it ends (a close, a
// crash, SIGKILL, the out-of-memory killer): a small process forked at start (it names itself
// kName) is told each group as its child starts, and when this process has gone it sends the
// groups that still have a process SIGTERM, SIGKILL after kGraceMs to what still runs, and
// exits. It forgets a group within kCheckMs of its last process having gone (and been reaped):
// from then on the id may pass to anyone's process, which it must never signal.
//
// Start, Check and Watch are called on the thread that runs the event loop.
class ChildGuard {
public:
    static constexpr const char *kName = "Quorvel-guard";

    // Starts the guard once per process; true when it runs. Until then children are not
    // guarded. Of this process's descriptors the guard keeps only keepOpen (a folder lock's,
    // say) until it has finished, so that nothing new in that folder starts beside processes
    // still ending.
    static bool Start(int keepOpen = -1);
    // Tells the guard of a new child's group (its process id).
    static void Watch(pid_t group);

    // A guard that died while this process ran, and the one started in its place.
    struct Replacement {
        pid_t ended = 0;   // the guard that died, now reaped
        ChildEnd end;      // how it ended
        pid_t started = 0; // the new guard; 0 when none could be started (tried again at each Check)
    };
    // Called with each replacement, on the thread that ran Check.
    static void OnReplaced(std::function<void(const Replacement &)> handler);
    // Whether the guard has died: then reaps it, starts a new one that keeps the same
    // descriptor and is told every group that still has a process, and calls the OnReplaced
    // handler. Runs by itself before each child starts, and from the event loop as soon as
    // the guard's end shows, so that a child already at work is guarded again at once.
    static void Check();

    static constexpr int kGraceMs = 1000;
    // How often the guard looks for groups that no longer have a process.
    static constexpr int kCheckMs = 50;
};

} // namespace qv
