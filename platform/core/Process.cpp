#include "platform/core/Process.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

// A pipe whose ends are closed on exec and lie above the three standard descriptors, so
// that placing them onto 0, 1 and 2 in the child never overwrites one another.
bool MakePipe(int fds[2])
{
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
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

[[noreturn]] void StartFailed(const QString &program, int error)
{
    throw ProcessStartError("cannot start " + program.toStdString() + ": " + std::strerror(error));
}

} // namespace

ChildProcess::~ChildProcess() { Finish(); }

void ChildProcess::Start(const QString &program, const QStringList &arguments)
{
    Finish();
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
    // terminal that started us do not reach it. Default signal handling and no blocked
    // signals, whatever this process has set for itself.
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

void ChildProcess::ReadPieces(const std::function<void()> &pump,
                              const std::function<void(const QByteArray &)> &onPiece, int pieceSize)
{
    QByteArray buffer(pieceSize, '\0');
    for (;;) {
        if (pump) {
            // The read below must never wait: the caller's events are served while the
            // child is silent, not only when it next writes.
            do
                pump();
            while (!OutputReady(kPumpIntervalMs));
        }
        const qint64 n = Read(buffer.data(), pieceSize);
        if (n <= 0)
            return;
        onPiece(buffer.left(n));
        if (pump)
            pump();
    }
}

void ChildProcess::Finish()
{
    CloseFd(outRead_);
    if (pid_ > 0) {
        int status = 0;
        pid_t reaped;
        while ((reaped = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        // A child that closed its output and lives on must not hold up the caller (the GUI
        // thread, whose window would freeze): it is reaped when it ends, on a thread of its own.
        if (reaped == 0) {
            const pid_t pid = pid_;
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }
    pid_ = -1;
}

} // namespace qv
