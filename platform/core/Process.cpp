#include "platform/core/Process.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace qv {

namespace {

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Moves a pair of descriptors, closed on exec, above the three standard ones, so that
// placing them onto 0, 1 and 2 in a child never overwrites one another; false, with both
// closed, when that fails.
bool MoveAboveStandard(int fds[2])
{
    for (int i = 0; i < 2; ++i) {
        if (fds[i] > 2)
            continue;
        const int moved = ::fcntl(fds[i], F_DUPFD_CLOEXEC, 3);
        ::close(fds[i]);
        fds[i] = moved;
    }
    if (fds[0] < 0 || fds[1] < 0) {
        CloseFd(fds[0]);
        CloseFd(fds[1]);
        return false;
    }
    return true;
}

// A pipe and a socket pair whose ends are closed on exec and lie above the standard three.
bool MakePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0 && MoveAboveStandard(fds); }

bool MakeSocketPair(int fds[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0 && MoveAboveStandard(fds);
}

// Whether a process of the group still runs. One that has ended and waits to be reaped
// (by us, or by whoever adopted it) does not count: no signal reaches it any more.
bool GroupRuns(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return true;
    bool runs = false;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char stat[512];
        const ssize_t n = ::read(fd, stat, sizeof stat - 1);
        ::close(fd);
        if (n <= 0)
            continue;
        stat[n] = '\0';
        // "pid (name) state ppid pgrp ...": the name may hold any character, ')' too.
        const char *fields = std::strrchr(stat, ')');
        char state = 0;
        int parent = 0;
        int pgrp = 0;
        if (!fields || std::sscanf(fields + 1, " %c %d %d", &state, &parent, &pgrp) != 3)
            continue;
        if (pgrp == group && state != 'Z' && state != 'X') {
            runs = true;
            break;
        }
    }
    ::closedir(proc);
    return runs;
}

// waitpid without waiting: the pid once reaped, 0 while the child runs, -1 when it is not
// (or no longer) ours to reap.
pid_t ReapWithoutWaiting(pid_t pid, int &status)
{
    pid_t reaped;
    while ((reaped = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return reaped;
}

ChildEnd EndFromStatus(int status)
{
    if (WIFEXITED(status))
        return {ChildEnd::Kind::Exited, WEXITSTATUS(status)};
    if (WIFSIGNALED(status))
        return {ChildEnd::Kind::Signalled, WTERMSIG(status)};
    return {};
}

// The number of bytes waiting in the pipe.
qint64 BytesWaiting(int fd)
{
    int n = 0;
    return fd >= 0 && ::ioctl(fd, FIONREAD, &n) == 0 ? qint64(n) : 0;
}

// Whether no process holds the pipe's write end any more: what it still holds is all
// there will be.
bool NoWriterLeft(int fd)
{
    pollfd p{fd, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return rc > 0 && (p.revents & (POLLHUP | POLLERR));
}

// Reads and drops what comes through fd until every writer has closed it, on a thread of
// its own, then closes it: a process that still holds the write end may write on as it
// likes, neither blocked by a full pipe nor ended by a broken one.
void DiscardToEnd(int fd)
{
    std::thread([fd] {
        char drop[4096];
        for (;;) {
            const ssize_t n = ::read(fd, drop, sizeof drop);
            if (n > 0 || (n < 0 && errno == EINTR))
                continue;
            break;
        }
        ::close(fd);
    }).detach();
}

[[noreturn]] void StartFailed(const QString &program, int error)
{
    throw ProcessStartError("cannot start " + program.toStdString() + ": " + std::strerror(error));
}

} // namespace

ChildProcess::~ChildProcess() { Finish(); }

void ChildProcess::Start(const QString &program, const QStringList &arguments)
{
    Finish();
    // A guard that has died is replaced before it would be told of this child.
    ChildGuard::Check();
    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    if (!MakePipe(out))
        StartFailed(program, errno);
    if (!MakePipe(in)) {
        const int error = errno;
        CloseFd(out[0]);
        CloseFd(out[1]);
        StartFailed(program, error);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);

    // A session of its own, as a hidden console of its own: signals meant for the
    // terminal that started us do not reach it, and it cannot wait on a terminal. The new
    // session brings a process group of its own, led by the child, that Stop signals as a
    // whole (a group may not be set besides: the session's leader cannot change its group).
    // Default signal handling and no blocked signals, whatever this process has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString &a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    // Only the child may hold the write end now, so the output ends when it and whatever
    // inherited its descriptors have gone. Closing the input pipe at once gives the child
    // an empty standard input that ends, rather than one that never does.
    CloseFd(out[1]);
    CloseFd(in[0]);
    CloseFd(in[1]);
    if (rc != 0) {
        CloseFd(out[0]);
        StartFailed(program, rc);
    }
    pid_ = pid;
    outRead_ = out[0];
    ChildGuard::Watch(pid);
}

qint64 ChildProcess::Read(char *buffer, qint64 size)
{
    if (outRead_ < 0 || size <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(outRead_, buffer, size_t(size));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return 0;
    }
}

bool ChildProcess::OutputReady(int timeoutMs) const
{
    if (outRead_ < 0)
        return true;
    pollfd fd{outRead_, POLLIN, 0};
    const int rc = ::poll(&fd, 1, timeoutMs);
    // A signal only cuts the wait short; any other failure is left to the read to meet.
    if (rc < 0)
        return errno != EINTR;
    return rc > 0;
}

ChildProcess::OutputEnd ChildProcess::ReadPieces(const std::function<void()> &pump,
                                                 const std::function<void(const QByteArray &)> &onPiece,
                                                 int pieceSize)
{
    QByteArray buffer(pieceSize, '\0');
    // Once the child has been reaped: the bytes it left in the pipe that are still to be read.
    qint64 left = -1;
    for (;;) {
        if (left < 0) {
            // The read below must never wait: the caller's events are served while the
            // child is silent, not only when it next writes; and a child that has ended
            // while others hold its output ends the reading.
            for (;;) {
                if (pump)
                    pump();
                const bool ready = OutputReady(kPumpIntervalMs);
                if (ReapIfEnded()) {
                    // Whatever the child wrote is in the pipe by now.
                    left = BytesWaiting(outRead_);
                    break;
                }
                if (ready)
                    break;
            }
        } else if (pump) {
            pump();
        }
        if (left == 0) {
            if (outRead_ < 0)
                return OutputEnd::Closed;
            if (!NoWriterLeft(outRead_)) {
                // Only a process that the child started can still hold the output.
                DiscardToEnd(outRead_);
                outRead_ = -1;
                return OutputEnd::LeftHeld;
            }
            // Every writer has gone: what came meanwhile is read to the end.
            left = BytesWaiting(outRead_);
            if (left == 0)
                return OutputEnd::Closed;
        }
        const qint64 n = Read(buffer.data(), left < 0 ? pieceSize : std::min<qint64>(pieceSize, left));
        if (n <= 0)
            return OutputEnd::Closed;
        if (left > 0)
            left -= n;
        onPiece(buffer.left(n));
        if (pump)
            pump();
    }
}

bool ChildProcess::WaitGroupGone(const std::function<void()> &pump, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char drop[65536];
    for (;;) {
        // The child has not been reaped yet, so the group's id cannot have passed to another.
        if (!GroupRuns(pid_))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (pump)
            pump();
        // The output is drained meanwhile, so that a member blocked on a full pipe can end.
        if (outRead_ < 0) {
            ::poll(nullptr, 0, kPumpIntervalMs);
        } else if (OutputReady(kPumpIntervalMs)) {
            ssize_t n;
            while ((n = ::read(outRead_, drop, sizeof drop)) < 0 && errno == EINTR) {
            }
            if (n <= 0)
                CloseFd(outRead_);
        }
    }
}

void ChildProcess::Stop(const std::function<void()> &pump, int graceMs)
{
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        if (!WaitGroupGone(pump, graceMs)) {
            ::kill(-pid_, SIGKILL);
            WaitGroupGone(pump, kKillWaitMs);
        }
    }
    Finish();
}

bool ChildProcess::ReapIfEnded()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    const pid_t reaped = ReapWithoutWaiting(pid_, status);
    if (reaped == 0)
        return false;
    // Reaped by someone else (reaped < 0): nothing more can be known of it.
    reapedEnd_ = reaped == pid_ ? EndFromStatus(status) : ChildEnd{};
    pid_ = -1;
    return true;
}

ChildEnd ChildProcess::WaitForEnd(const std::function<void()> &pump)
{
    // A child whose output has just ended is usually a moment from its exit: look again
    // soon, then at the pump interval.
    int waitMs = 1;
    for (;;) {
        if (reapedEnd_ || ReapIfEnded()) {
            const ChildEnd end = *reapedEnd_;
            reapedEnd_.reset();
            CloseFd(outRead_);
            return end;
        }
        if (pid_ <= 0)
            return {};
        if (pump)
            pump();
        ::poll(nullptr, 0, waitMs);
        waitMs = std::min(waitMs * 2, kPumpIntervalMs);
    }
}

void ChildProcess::Finish()
{
    CloseFd(outRead_);
    // A child that closed its output and lives on must not hold up the caller (the GUI
    // thread, whose window would freeze): it is reaped when it ends, on a thread of its own.
    if (pid_ > 0 && !ReapIfEnded()) {
        const pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    pid_ = -1;
    reapedEnd_.reset();
}

namespace {

// The guard as this process knows it. Set on the event loop's thread; the mutex serves a
// child started elsewhere all the same.
std::mutex g_guardMutex;
int g_guardSocket = -1; // our end of its socket; -1 while none runs
pid_t g_guardPid = 0;
int g_keepOpen = -1;
bool g_guarding = false; // Start has succeeded: a guard is to run from then on
// The groups told to the guard that still have a process, for a guard started anew: kept
// as the guard keeps its own, looked at every kCheckMs by a thread of their own
// (ForgetEndedGroupsMeanwhile), so that a group whose id may have passed to another's process
// is never told to a new guard, however long this process has started no child.
std::vector<pid_t> g_guardedGroups;
std::function<void(const ChildGuard::Replacement &)> g_onReplaced;
// Shows the guard's end (its socket's) to the event loop.
QPointer<QSocketNotifier> g_guardNotifier;

// Whether a process, one that has ended but is not reaped yet too, still has the group: as
// long as one has, the group's id cannot pass to another.
bool GroupExists(pid_t group) { return !(::kill(-group, 0) != 0 && errno == ESRCH); }

void TellGuard(pid_t group)
{
    const int32_t word = int32_t(group);
    // The guard's end is a socket, so a gone guard gives EPIPE, not SIGPIPE.
    ssize_t n;
    while ((n = ::send(g_guardSocket, &word, sizeof word, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
}

// The guard itself: only calls that are safe after fork in a program with threads, and
// memory of its own that needs no allocation.
constexpr int kMaxGuardedGroups = 4096;
pid_t g_groups[kMaxGuardedGroups];
int g_groupCount = 0;

void PauseMs(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Closes every descriptor above the standard three but keep1 and keep2, and puts the null
// device in place of those three: the guard holds no terminal, pipe or display connection.
void KeepOnly(int keep1, int keep2)
{
    const int low = std::min(keep1, keep2), high = std::max(keep1, keep2);
    unsigned next = 3;
    for (int keep : {low, high}) {
        if (keep < int(next))
            continue;
        if (keep > int(next))
            ::close_range(next, unsigned(keep - 1), 0);
        next = unsigned(keep + 1);
    }
    ::close_range(next, ~0U, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd < 3; ++fd)
            if (fd != null && fd != keep1 && fd != keep2)
                ::dup2(null, fd);
        if (null > 2)
            ::close(null);
    }
}

// Forgets the groups that no process has any more.
void ForgetEndedGroups()
{
    for (int i = 0; i < g_groupCount;) {
        if (GroupExists(g_groups[i]))
            ++i;
        else
            g_groups[i] = g_groups[--g_groupCount];
    }
}

// Sends sig to every group that still has a process, having looked again just before.
void SignalGroups(int sig)
{
    ForgetEndedGroups();
    for (int i = 0; i < g_groupCount; ++i)
        ::kill(-g_groups[i], sig);
}

[[noreturn]] void RunGuard(int socket, int keepOpen)
{
    KeepOnly(socket, keepOpen);
    ::prctl(PR_SET_NAME, ChildGuard::kName, 0, 0, 0);
    // Out of the terminal's reach, and deaf to the signals meant for the program: a Ctrl+C
    // or a kill that ends the program must leave the guard to do its work.
    ::setsid();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(sig, &ignore, nullptr);
    }
    // Groups come as whole words; a read may end inside one.
    char bytes[64 * sizeof(int32_t)];
    size_t have = 0;
    for (bool programRuns = true; programRuns;) {
        // Looked at every kCheckMs, so that a group is forgotten soon after its last process
        // has gone, whether or not another group comes.
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, ChildGuard::kCheckMs) > 0) {
            for (;;) {
                const ssize_t n = ::recv(socket, bytes + have, sizeof bytes - have, MSG_DONTWAIT);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                if (n <= 0) {
                    programRuns = false; // the program has gone
                    break;
                }
                have += size_t(n);
                size_t used = 0;
                for (; have - used >= sizeof(int32_t); used += sizeof(int32_t)) {
                    int32_t word;
                    std::memcpy(&word, bytes + used, sizeof word);
                    if (word > 0 && g_groupCount < kMaxGuardedGroups)
                        g_groups[g_groupCount++] = pid_t(word);
                }
                std::memmove(bytes, bytes + used, have - used);
                have -= used;
            }
        }
        ForgetEndedGroups();
    }
    SignalGroups(SIGTERM);
    // A group is gone when no process of it is left; its members that have ended but are
    // not reaped yet count until their adopter reaps them, so the wait is at most kGraceMs.
    constexpr long kStepMs = 20;
    for (long waited = 0; waited < ChildGuard::kGraceMs; waited += kStepMs) {
        ForgetEndedGroups();
        if (g_groupCount == 0)
            ::_exit(0);
        PauseMs(kStepMs);
    }
    SignalGroups(SIGKILL);
    ::_exit(0);
}

void WatchGuardEnd();

// Starts a guard, with g_guardMutex held, and tells it the groups that still have a process.
bool StartGuardLocked()
{
    // Above the standard three, which the guard points at the null device.
    int fds[2] = {-1, -1};
    if (!MakeSocketPair(fds))
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RunGuard(fds[1], g_keepOpen);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return false;
    }
    g_guardSocket = fds[0];
    g_guardPid = pid;
    std::erase_if(g_guardedGroups, [](pid_t group) { return !GroupExists(group); });
    for (pid_t group : g_guardedGroups)
        TellGuard(group);
    WatchGuardEnd();
    return true;
}

// Has the event loop run Check as soon as the guard's socket shows its end: the guard never
// writes, so the socket becomes readable only when the guard has gone.
void WatchGuardEnd()
{
    QCoreApplication *const app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    g_guardNotifier = new QSocketNotifier(g_guardSocket, QSocketNotifier::Read, app);
    QObject::connect(g_guardNotifier, &QSocketNotifier::activated, app, [] { ChildGuard::Check(); });
}

// Forgets, every kCheckMs, the groups of g_guardedGroups that no process has any more.
void ForgetEndedGroupsMeanwhile()
{
    std::thread([] {
        for (;;) {
            PauseMs(ChildGuard::kCheckMs);
            std::lock_guard<std::mutex> lock(g_guardMutex);
            std::erase_if(g_guardedGroups, [](pid_t group) { return !GroupExists(group); });
        }
    }).detach();
}

} // namespace

bool ChildGuard::Start(int keepOpen)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    if (g_guarding)
        return g_guardSocket >= 0;
    g_keepOpen = keepOpen;
    g_guarding = StartGuardLocked();
    if (g_guarding)
        ForgetEndedGroupsMeanwhile();
    return g_guarding;
}

void ChildGuard::Watch(pid_t group)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    if (!g_guarding || group <= 0)
        return;
    std::erase_if(g_guardedGroups, [](pid_t known) { return !GroupExists(known); });
    g_guardedGroups.push_back(group);
    if (g_guardSocket >= 0)
        TellGuard(group);
}

void ChildGuard::OnReplaced(std::function<void(const Replacement &)> handler)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    g_onReplaced = std::move(handler);
}

void ChildGuard::Check()
{
    std::unique_lock<std::mutex> lock(g_guardMutex);
    if (!g_guarding)
        return;
    if (g_guardSocket < 0) {
        // A start that failed after the guard died: tried again, said only then.
        StartGuardLocked();
        return;
    }
    pollfd p{g_guardSocket, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    if (rc <= 0)
        return;
    // The guard has gone, or is a moment from it: its descriptors close as it exits.
    if (g_guardNotifier) {
        // Off before its descriptor closes; deleted later, as it may be the caller.
        g_guardNotifier->setEnabled(false);
        g_guardNotifier->deleteLater();
        g_guardNotifier = nullptr;
    }
    CloseFd(g_guardSocket);
    Replacement replacement;
    replacement.ended = g_guardPid;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(g_guardPid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped == g_guardPid)
        replacement.end = EndFromStatus(status);
    g_guardPid = 0;
    if (StartGuardLocked())
        replacement.started = g_guardPid;
    const auto handler = g_onReplaced;
    lock.unlock();
    if (handler)
        handler(replacement);
}

} // namespace qv
