#include "platform/core/Process.h"

#include "platform/guard/GuardProtocol.h"
#include "platform/guard/ProcessTable.h"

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
#include <sys/mman.h>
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

// A pipe whose ends are closed on exec and lie above the standard three.
bool MakePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0 && MoveAboveStandard(fds); }


// Whether a process of the group still runs. One that has ended and waits to be reaped
// (by us, or by whoever adopted it) does not count: no signal reaches it any more.
bool GroupRuns(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH)
        return false;
    bool runs = false;
    const bool listed = guard::ForEachProcess([&](char state, pid_t in) {
        runs = in == group && !guard::HasEnded(state);
        return !runs;
    });
    return runs || !listed;
}

// Whether pid has ended and waits to be reaped, with its status as waitpid gives it.
bool EndedUnreaped(pid_t pid, int &status)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char stat[1024];
    const ssize_t n = ::read(fd, stat, sizeof stat - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    stat[n] = '\0';
    // "pid (name) state ...": the name may hold any character, ')' too; the exit status is
    // the 52nd field.
    const char *field = std::strrchr(stat, ')');
    if (!field || field[1] != ' ' || field[2] != 'Z')
        return false;
    for (int number = 3; number <= 52; ++number) {
        field = std::strchr(field + 1, ' ');
        if (!field)
            return false;
    }
    char *end = nullptr;
    const long value = std::strtol(field + 1, &end, 10);
    if (end == field + 1)
        return false;
    status = int(value);
    return true;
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


[[noreturn]] void StartFailed(const QString &program, const QString &reason)
{
    throw ProcessStartError("cannot start " + program.toStdString() + ": " + reason.toStdString());
}

// Sends a packet with descriptors, without waiting; false when it could not go at once.
bool SendPacket(int socket, const void *bytes, size_t size, const std::vector<int> &fds)
{
    iovec io{const_cast<void *>(bytes), size};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    if (!fds.empty()) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr *c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
    }
    ssize_t n;
    while ((n = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    return n == ssize_t(size);
}

// A guard as this process knows it. Everything here is used on the event loop's thread; the
// mutex serves a child started elsewhere all the same.
struct GuardProcess {
    pid_t pid = 0;
    int channel = -1; // our end of its channel: it never writes, so it turns readable when the guard has gone
    QPointer<QSocketNotifier> notifier;
};

std::mutex g_guardMutex;
GuardProcess g_guard;                    // takes the starts; channel -1 while none runs
std::vector<GuardProcess> g_unanswering; // left to end what they started when they go on
QByteArray g_guardProgram;
int g_keepOpen = -1;
bool g_guarding = false; // Start has succeeded: a guard is to run from then on
std::function<void(const ChildGuard::Replacement &)> g_onReplaced;

// Has the event loop run Check as soon as the guard's channel shows its end.
void WatchGuardEnd(GuardProcess &guard)
{
    QCoreApplication *const app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    guard.notifier = new QSocketNotifier(guard.channel, QSocketNotifier::Read, app);
    QObject::connect(guard.notifier, &QSocketNotifier::activated, app, [] { ChildGuard::Check(); });
}

void StopWatching(GuardProcess &guard)
{
    if (guard.notifier) {
        // Off before its descriptor closes; deleted later, as it may be the caller.
        guard.notifier->setEnabled(false);
        guard.notifier->deleteLater();
        guard.notifier = nullptr;
    }
}

// Starts a guard program; false when it cannot be started.
bool LaunchGuard(GuardProcess &guard)
{
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    fds[0] = guard::MoveAboveGiven(fds[0]);
    fds[1] = guard::MoveAboveGiven(fds[1]);
    // The descriptor to keep, where nothing else is placed meanwhile.
    int keep = g_keepOpen >= 0 ? ::fcntl(g_keepOpen, F_DUPFD_CLOEXEC, guard::kLowestOwn) : -1;
    if (fds[0] < 0 || fds[1] < 0 || (g_keepOpen >= 0 && keep < 0)) {
        CloseFd(fds[0]);
        CloseFd(fds[1]);
        CloseFd(keep);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    if (keep >= 0)
        posix_spawn_file_actions_adddup2(&actions, keep, 4);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    QByteArray name(ChildGuard::kName), channel("3"), kept(keep >= 0 ? "4" : "-1");
    char *argv[] = {name.data(), channel.data(), kept.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, g_guardProgram.constData(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    CloseFd(fds[1]);
    CloseFd(keep);
    if (rc != 0) {
        CloseFd(fds[0]);
        return false;
    }
    guard.pid = pid;
    guard.channel = fds[0];
    WatchGuardEnd(guard);
    return true;
}

// Whether a guard's channel shows that it has gone.
bool GuardGone(const GuardProcess &guard)
{
    pollfd p{guard.channel, POLLIN, 0};
    int rc;
    while ((rc = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    return rc > 0;
}

// Reaps a guard whose channel has shown its end; how it ended.
ChildEnd ReapGuard(GuardProcess &guard)
{
    StopWatching(guard);
    CloseFd(guard.channel);
    ChildEnd end;
    int status = 0;
    pid_t reaped;
    while ((reaped = ::waitpid(guard.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (reaped == guard.pid)
        end = EndFromStatus(status);
    guard.pid = 0;
    return end;
}

// Starts a guard in the place of one that has gone or does not answer, and tells the
// replacement's handler, with the lock let go.
void LaunchInPlace(ChildGuard::Replacement &replacement, std::unique_lock<std::mutex> &lock)
{
    if (LaunchGuard(g_guard))
        replacement.started = g_guard.pid;
    const auto handler = g_onReplaced;
    lock.unlock();
    if (handler)
        handler(replacement);
}

// The guard did not take a start: it is left to go on as it is, and a new one takes the
// starts from now on.
void ReplaceUnanswering(pid_t asked)
{
    std::unique_lock<std::mutex> lock(g_guardMutex);
    // Already replaced meanwhile (it died, and Check ran from the events served): the new
    // one has not been asked yet.
    if (g_guard.channel < 0 || g_guard.pid != asked)
        return;
    ChildGuard::Replacement replacement;
    replacement.ended = g_guard.pid;
    replacement.answered = false;
    g_unanswering.push_back(g_guard);
    g_guard = GuardProcess{};
    LaunchInPlace(replacement, lock);
}

} // namespace

ChildProcess::~ChildProcess() { Finish(); }

void ChildProcess::Start(const QString &program, const QStringList &arguments, const std::function<void()> &pump)
{
    Finish();
    // A guard that has died is replaced before it would be asked.
    ChildGuard::Check();
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts;
    for (const QString &a : arguments)
        texts.push_back(a.toLocal8Bit());
    // A guard that does not take the start is replaced once, and the new one, which has yet to
    // set itself up on a busy machine, is given longer; then the start is made here.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (StartThroughGuard(path, texts, pump, attempt == 0 ? ChildGuard::kAnswerMs : 5 * ChildGuard::kAnswerMs))
            return;
        if (!guarded_)
            break;
        guarded_ = false;
        if (attempt == 0)
            ReplaceUnanswering(askedGuard_);
    }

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

    std::vector<char *> argv;
    QByteArray programBytes = path;
    argv.push_back(programBytes.data());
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
}

bool ChildProcess::StartThroughGuard(const QByteArray &program, const std::vector<QByteArray> &arguments,
                                     const std::function<void()> &pump, int answerMs)
{
    guarded_ = false;
    int channel;
    {
        std::lock_guard<std::mutex> lock(g_guardMutex);
        if (!g_guarding || g_guard.channel < 0)
            return false;
        channel = g_guard.channel;
        askedGuard_ = g_guard.pid;
    }
    const QString name = QFile::decodeName(program);
    int out[2] = {-1, -1}, in[2] = {-1, -1}, ticket[2] = {-1, -1}, link[2] = {-1, -1};
    int folder = -1;
    const auto closeAll = [&] {
        for (int *fd : {&out[0], &out[1], &in[0], &in[1], &ticket[0], &ticket[1], &link[0], &link[1], &folder})
            CloseFd(*fd);
    };
    if (!MakePipe(out) || !MakePipe(in) || ::pipe2(ticket, O_CLOEXEC | O_NONBLOCK) != 0 ||
        ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0) {
        const int error = errno;
        closeAll();
        StartFailed(name, error);
    }
    // The folder to start in, as it is now: one removed or renamed meanwhile is still the one.
    folder = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        // Left to the start made here, which meets it as it is.
        closeAll();
        return false;
    }
    // The start goes to whoever takes this byte first: the guard, or this process when it
    // gives up waiting.
    const char byte = 't';
    ssize_t written;
    while ((written = ::write(ticket[1], &byte, 1)) < 0 && errno == EINTR) {
    }
    CloseFd(ticket[1]);

    guard::StartHeader header;
    header.arguments = int32_t(arguments.size());
    QByteArray request(reinterpret_cast<const char *>(&header), sizeof header);
    request.append(program).append('\0');
    for (const QByteArray &a : arguments)
        request.append(a).append('\0');
    int entries = 0;
    for (char **e = environ; e && *e; ++e, ++entries)
        request.append(*e).append('\0');
    header.environment = entries;
    std::memcpy(request.data(), &header, sizeof header);

    // The request goes in a file in memory: an environment may hold more than a packet.
    int requestFile = ::memfd_create("quorvel-start", MFD_CLOEXEC);
    bool requestWritten = requestFile >= 0;
    for (qsizetype at = 0; requestWritten && at < request.size();) {
        const ssize_t n = ::write(requestFile, request.constData() + at, size_t(request.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        requestWritten = n > 0;
        at += n > 0 ? n : 0;
    }
    std::vector<int> given(guard::kStartDescriptors);
    given[guard::kTicket] = ticket[0];
    given[guard::kInput] = in[0];
    given[guard::kOutput] = out[1];
    given[guard::kFolder] = folder;
    given[guard::kRequest] = requestFile;
    const char start = 's';
    const bool sent = written == 1 && requestWritten && SendPacket(link[0], &start, 1, given);
    CloseFd(requestFile);
    if (!sent) {
        // Nothing the guard could take (no memory for the request): made here.
        closeAll();
        return false;
    }
    // The guard holds its own copies now; the input's end is closed, so it ends at once.
    CloseFd(in[0]);
    CloseFd(in[1]);
    CloseFd(out[1]);
    CloseFd(folder);
    guarded_ = true;
    const char ask = 's';
    const bool asked = SendPacket(channel, &ask, 1, {link[1]});
    CloseFd(link[1]);

    // Whether this process took the ticket, and so the start will never be made by the guard.
    const auto takeTicket = [&] {
        char taken = 0;
        ssize_t n;
        while ((n = ::read(ticket[0], &taken, 1)) < 0 && errno == EINTR) {
        }
        return n == 1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMs);
    bool waitsForAnswer = asked;
    for (;;) {
        if (!waitsForAnswer) {
            if (takeTicket()) {
                closeAll();
                return false; // not taken: guarded_ tells the caller that the guard did not answer
            }
            waitsForAnswer = true; // the guard has it: its answer comes, however late
        }
        pollfd p{link[0], POLLIN, 0};
        if (::poll(&p, 1, kPumpIntervalMs) > 0) {
            guard::Report report;
            ssize_t n;
            while ((n = ::recv(link[0], &report, sizeof report, MSG_DONTWAIT)) < 0 && errno == EINTR) {
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n == ssize_t(sizeof report) && report.kind == guard::Report::Started && report.a > 0) {
                CloseFd(ticket[0]);
                pid_ = pid_t(report.a);
                outRead_ = out[0];
                out[0] = -1;
                guardLink_ = link[0];
                link[0] = -1;
                return true;
            }
            if (n == ssize_t(sizeof report) && report.kind == guard::Report::Failed) {
                guarded_ = false;
                closeAll();
                StartFailed(name, report.a);
            }
            // The guard has gone: the start is made elsewhere, unless it had taken it.
            if (takeTicket()) {
                closeAll();
                return false;
            }
            guarded_ = false;
            closeAll();
            StartFailed(name, QStringLiteral("%1 ended while starting it").arg(QString::fromLatin1(ChildGuard::kName)));
        }
        if (pump)
            pump();
        if (waitsForAnswer && asked && ticket[0] >= 0 && std::chrono::steady_clock::now() >= deadline) {
            // Asked once only: past the deadline the ticket decides.
            if (takeTicket()) {
                closeAll();
                return false;
            }
            CloseFd(ticket[0]);
        } else if (waitsForAnswer && asked && ticket[0] < 0 &&
                   std::chrono::steady_clock::now() >= deadline + std::chrono::milliseconds(answerMs)) {
            // The guard took the start and then stopped: the run does not wait for it, and the
            // start is not made a second time. The guard ends a program whose start nobody
            // waits for any more as soon as it has started it (its link has no other end).
            closeAll();
            guarded_ = false;
            ReplaceUnanswering(askedGuard_);
            StartFailed(name, QStringLiteral("%1 does not answer").arg(QString::fromLatin1(ChildGuard::kName)));
        }
    }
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


void ChildProcess::ReadReports()
{
    while (guardLink_ >= 0) {
        guard::Report report;
        ssize_t n;
        while ((n = ::recv(guardLink_, &report, sizeof report, MSG_DONTWAIT)) < 0 && errno == EINTR) {
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n != ssize_t(sizeof report)) {
            // The guard has gone: how the child ends is not known now, and nothing can reach
            // its group without the risk of reaching another's.
            CloseFd(guardLink_);
            return;
        }
        if (report.kind == guard::Report::Ended)
            guardEnd_ = report.a == 1 ? ChildEnd{ChildEnd::Kind::Exited, report.b}
                                      : ChildEnd{ChildEnd::Kind::Signalled, report.b};
        else if (report.kind == guard::Report::Released)
            released_ = true;
    }
}

void ChildProcess::AskSignal(int sig)
{
    if (guardLink_ < 0)
        return;
    const guard::SignalRequest request{sig};
    ssize_t n;
    while ((n = ::send(guardLink_, &request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
}

bool ChildProcess::WaitGroupGone(const std::function<void()> &pump, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char drop[65536];
    for (;;) {
        if (guarded_) {
            // The guard lets the group go only once none of its processes runs; a guard that
            // has gone can do no more.
            ReadReports();
            if (released_ || guardLink_ < 0)
                return true;
        } else if (!GroupRuns(pid_)) {
            // The child has not been reaped yet, so the group's id cannot have passed to another.
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (pump)
            pump();
        // The output is drained meanwhile, so that a member blocked on a full pipe can end.
        if (outRead_ < 0) {
            pollfd p{guardLink_, POLLIN, 0};
            ::poll(&p, guardLink_ >= 0 ? 1 : 0, kPumpIntervalMs);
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
        const auto signal = [this](int sig) {
            if (guarded_)
                AskSignal(sig);
            else
                ::kill(-pid_, sig);
        };
        signal(SIGTERM);
        if (!WaitGroupGone(pump, graceMs)) {
            signal(SIGKILL);
            WaitGroupGone(pump, kKillWaitMs);
        }
    }
    Finish();
}

bool ChildProcess::ReapIfEnded()
{
    if (pid_ <= 0)
        return false;
    if (guarded_) {
        ReadReports();
        if (!guardEnd_ && guardLink_ >= 0) {
            // A guard that does not go on (stopped) tells nothing, but keeps the ended child
            // unreaped: as long as it has not said so, the id is still the child's, and the
            // system tells how it ended.
            // Looked at once a pump interval at most, however fast the output comes.
            const auto now = std::chrono::steady_clock::now();
            int status = 0;
            if (now - lastLook_ >= std::chrono::milliseconds(kPumpIntervalMs) &&
                (lastLook_ = now, EndedUnreaped(pid_, status))) {
                // Still linked after the look: the guard was alive then, so the process looked
                // at was its unreaped child, not one that took the id after the guard died.
                ReadReports();
                if (!guardEnd_ && guardLink_ >= 0)
                    guardEnd_ = EndFromStatus(status);
            }
        }
        if (!guardEnd_)
            return false;
        reapedEnd_ = guardEnd_;
        guardEnd_.reset();
        pid_ = -1;
        return true;
    }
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
        if (pid_ <= 0) {
            CloseFd(outRead_);
            return {};
        }
        // Once its guard has gone, nothing tells how the child ends.
        if (guarded_ && guardLink_ < 0) {
            CloseFd(outRead_);
            pid_ = -1;
            return {ChildEnd::Kind::Lost, 0};
        }
        if (pump)
            pump();
        pollfd p{guardLink_, POLLIN, 0};
        ::poll(&p, guardLink_ >= 0 ? 1 : 0, waitMs);
        waitMs = std::min(waitMs * 2, kPumpIntervalMs);
    }
}

void ChildProcess::Finish()
{
    CloseFd(outRead_);
    if (guarded_) {
        // The guard reaps the child, and keeps its group until none of its processes runs.
        CloseFd(guardLink_);
    } else if (pid_ > 0 && !ReapIfEnded()) {
        // A child that closed its output and lives on must not hold up the caller (the GUI
        // thread, whose window would freeze): it is reaped when it ends, on a thread of its own.
        const pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    guarded_ = false;
    released_ = false;
    guardEnd_.reset();
    pid_ = -1;
    reapedEnd_.reset();
}

bool ChildGuard::Start(const QString &guardProgram, int keepOpen)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    if (g_guarding)
        return g_guard.channel >= 0;
    g_guardProgram = QFile::encodeName(guardProgram);
    g_keepOpen = keepOpen;
    g_guarding = LaunchGuard(g_guard);
    return g_guarding;
}

QString ChildGuard::ProgramBesideThisOne()
{
    QByteArray self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), size_t(self.size()));
    if (n <= 0 || n >= self.size())
        return QString();
    self.truncate(n);
    return QFile::decodeName(self.left(self.lastIndexOf('/') + 1)) + QString::fromLatin1(kName);
}

void ChildGuard::OnReplaced(std::function<void(const Replacement &)> handler)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    g_onReplaced = std::move(handler);
}

pid_t ChildGuard::Pid()
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    return g_guard.channel >= 0 ? g_guard.pid : 0;
}

void ChildGuard::Check()
{
    std::unique_lock<std::mutex> lock(g_guardMutex);
    if (!g_guarding)
        return;
    // A guard left as it was, which has ended by now: reaped, without a word.
    for (auto it = g_unanswering.begin(); it != g_unanswering.end();) {
        if (GuardGone(*it)) {
            ReapGuard(*it);
            it = g_unanswering.erase(it);
        } else {
            ++it;
        }
    }
    if (g_guard.channel < 0) {
        // A start that failed after the guard died: tried again, said only then.
        LaunchGuard(g_guard);
        return;
    }
    if (!GuardGone(g_guard))
        return;
    Replacement replacement;
    replacement.ended = g_guard.pid;
    replacement.end = ReapGuard(g_guard);
    LaunchInPlace(replacement, lock);
}

} // namespace qv
