// Quorvel-guard: starts the programs Quorvel runs, and ends what is left of them when Quorvel
// has gone, however it went. See GuardProtocol.h for what it is told.
//
//   Quorvel-guard CHANNEL KEEP
// CHANNEL is the descriptor of its end of Quorvel's channel; KEEP the descriptor of the
// working folder that Quorvel holds locked (-1 for none). Every program it starts gets KEEP
// as descriptor 3, so that the lock is held while anything Quorvel ran still runs.
#include "platform/guard/GuardProtocol.h"
#include "platform/guard/ProcessTable.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/close_range.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

using namespace qv::guard;

void CloseFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A program this guard started. Its process id, and so its group's, stays taken until it is
// reaped here; that happens once no process of the group runs.
struct Program {
    pid_t pid = 0;
    int link = -1;      // to Quorvel; -1 once Quorvel has closed it
    bool ended = false; // ended, and not reaped yet
};

std::vector<Program> g_programs;
int g_channel = -1;
int g_keep = -1;
int g_childEnds = -1; // SIGCHLD, as a descriptor

void Tell(Program &program, Report::Kind kind, int32_t a = 0, int32_t b = 0)
{
    if (program.link < 0)
        return;
    const Report report{kind, a, b};
    ssize_t n;
    while ((n = ::send(program.link, &report, sizeof report, MSG_DONTWAIT | MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    // A Quorvel that does not read what it is told: the talk ends; the group stays guarded.
    if (n != ssize_t(sizeof report))
        CloseFd(program.link);
}

// The groups that have a process which has not ended.
std::unordered_set<pid_t> GroupsRunning()
{
    std::unordered_set<pid_t> groups;
    ForEachProcess([&](char state, pid_t group) {
        if (!HasEnded(state))
            groups.insert(group);
        return true;
    });
    return groups;
}

// Tells Quorvel of each program that has ended; it stays unreaped.
void NoteEnds()
{
    for (;;) {
        signalfd_siginfo info;
        if (::read(g_childEnds, &info, sizeof info) != ssize_t(sizeof info))
            break;
    }
    for (Program &program : g_programs) {
        if (program.ended)
            continue;
        siginfo_t info{};
        if (::waitid(P_PID, id_t(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != program.pid)
            continue;
        program.ended = true;
        if (info.si_code == CLD_EXITED)
            Tell(program, Report::Ended, 1, info.si_status);
        else
            Tell(program, Report::Ended, 2, info.si_status);
    }
}

// Whether an ended program waits for the last process of its group.
bool Waiting()
{
    return std::any_of(g_programs.begin(), g_programs.end(), [](const Program &p) { return p.ended; });
}

// Reaps each ended program whose group has no process running any more: from here on its id
// is the system's to give again, and nothing is sent to it.
void ReleaseEmptyGroups()
{
    if (!Waiting())
        return;
    const std::unordered_set<pid_t> running = GroupsRunning();
    for (auto it = g_programs.begin(); it != g_programs.end();) {
        if (!it->ended || running.count(it->pid)) {
            ++it;
            continue;
        }
        int status = 0;
        while (::waitpid(it->pid, &status, 0) < 0 && errno == EINTR) {
        }
        Tell(*it, Report::Released);
        CloseFd(it->link);
        it = g_programs.erase(it);
    }
}

void SignalAll(int sig)
{
    // Every group here has its first process unreaped: its id is still this group's.
    for (const Program &program : g_programs)
        ::kill(-program.pid, sig);
}

// Quorvel has gone: its programs end with it.
[[noreturn]] void EndAll()
{
    NoteEnds();
    ReleaseEmptyGroups();
    SignalAll(SIGTERM);
    constexpr int kStepMs = 20;
    for (int waited = 0; waited < kGraceMs; waited += kStepMs) {
        NoteEnds();
        ReleaseEmptyGroups();
        if (g_programs.empty())
            ::_exit(0);
        pollfd p{g_childEnds, POLLIN, 0};
        ::poll(&p, 1, kStepMs);
    }
    NoteEnds();
    ReleaseEmptyGroups();
    SignalAll(SIGKILL);
    ::_exit(0);
}

// Receives one packet with the descriptors that come with it (at most max), closed on exec
// and above those a started program is given. Returns the packet's length, 0 at the end, -1
// when none is waiting (errno EAGAIN) or the socket failed, kCut for a packet that was cut.
constexpr ssize_t kCut = -2;

ssize_t ReceivePacket(int socket, void *bytes, size_t size, int *fds, int max, int &count)
{
    count = 0;
    iovec io{bytes, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kStartDescriptors)] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    while ((n = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    // Nothing came: the control buffer holds no descriptor, and errno tells why.
    if (n < 0)
        return -1;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        const int given = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
        for (int i = 0; i < given; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (count < max)
                fds[count++] = MoveAboveGiven(fd);
            else
                ::close(fd);
        }
    }
    if (n > 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)))
        return kCut;
    return n;
}

// Starts the program a link asks for, and tells the link how that went.
void Start(int link)
{
    char packet = 0;
    int fds[kStartDescriptors];
    int count = 0;
    const ssize_t received = ReceivePacket(link, &packet, 1, fds, kStartDescriptors, count);
    struct CloseAll {
        int *fds;
        int &count;
        ~CloseAll()
        {
            for (int i = 0; i < count; ++i)
                ::close(fds[i]);
        }
    } closeAll{fds, count};
    Program program;
    program.link = link;
    StartHeader header;
    struct stat request {};
    if (received != 1 || count != kStartDescriptors || ::fstat(fds[kRequest], &request) != 0 ||
        request.st_size < off_t(sizeof header) || request.st_size > kMaxStartBytes) {
        Tell(program, Report::Failed, received == 1 && count == kStartDescriptors ? E2BIG : EPROTO);
        ::close(link);
        return;
    }
    std::vector<char> bytes(size_t(request.st_size));
    ssize_t n = 0;
    while (n < ssize_t(bytes.size())) {
        const ssize_t got = ::pread(fds[kRequest], bytes.data() + n, bytes.size() - size_t(n), n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += got;
    }
    if (n != ssize_t(bytes.size())) {
        Tell(program, Report::Failed, EPROTO);
        ::close(link);
        return;
    }
    // Whoever reads the ticket's byte first has the start: Quorvel reads it when it gives up
    // waiting, and then this start never happens.
    char ticket = 0;
    ssize_t t;
    while ((t = ::read(fds[kTicket], &ticket, 1)) < 0 && errno == EINTR) {
    }
    if (t != 1) {
        ::close(link);
        return;
    }
    std::memcpy(&header, bytes.data(), sizeof header);
    std::vector<char *> strings;
    for (size_t at = sizeof header; at < size_t(n);) {
        char *text = bytes.data() + at;
        const void *nul = std::memchr(text, '\0', size_t(n) - at);
        if (!nul)
            break;
        strings.push_back(text);
        at = size_t(static_cast<const char *>(nul) - bytes.data()) + 1;
    }
    if (header.arguments < 0 || header.environment < 0 ||
        strings.size() != size_t(1) + size_t(header.arguments) + size_t(header.environment)) {
        Tell(program, Report::Failed, EPROTO);
        ::close(link);
        return;
    }
    std::vector<char *> argv(strings.begin(), strings.begin() + 1 + header.arguments);
    argv.push_back(nullptr);
    std::vector<char *> envp(strings.begin() + 1 + header.arguments, strings.end());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addfchdir_np(&actions, fds[kFolder]);
    posix_spawn_file_actions_adddup2(&actions, fds[kInput], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[kOutput], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[kOutput], STDERR_FILENO);
    if (g_keep >= 0)
        posix_spawn_file_actions_adddup2(&actions, g_keep, 3);
    // A session and so a process group of its own, led by the program; default signal
    // handling and no blocked signal, whatever the guard has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        Tell(program, Report::Failed, rc);
        ::close(link);
        return;
    }
    program.pid = pid;
    Tell(program, Report::Started, pid);
    // Quorvel gave up waiting for this start (this guard was stopped after it took the ticket):
    // nobody reads the program, and it is not to run beside the one started in its place.
    if (program.link < 0)
        ::kill(-pid, SIGKILL);
    g_programs.push_back(program);
}

// What Quorvel says on a program's link.
void Serve(Program &program)
{
    SignalRequest request;
    ssize_t n;
    while ((n = ::recv(program.link, &request, sizeof request, MSG_DONTWAIT)) < 0 && errno == EINTR) {
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n != ssize_t(sizeof request)) {
        CloseFd(program.link);
        return;
    }
    // Its first process unreaped: the group is still the program's.
    if (request.signal == SIGTERM || request.signal == SIGKILL)
        ::kill(-program.pid, request.signal);
}

void ServeChannel()
{
    for (;;) {
        char byte = 0;
        int link = -1;
        int count = 0;
        const ssize_t n = ReceivePacket(g_channel, &byte, 1, &link, 1, count);
        if (n == -1 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n == 0 || n == -1)
            EndAll(); // Quorvel has gone
        if (n == 1 && count == 1)
            Start(link);
        else if (count == 1)
            ::close(link);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    g_channel = std::atoi(argv[1]);
    g_keep = std::atoi(argv[2]);
    // Out of the terminal's reach, and deaf to the signals meant for Quorvel: a Ctrl+C or a
    // kill that ends Quorvel leaves the guard to do its work.
    ::setsid();
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGUSR1, SIGUSR2}) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(sig, &ignore, nullptr);
    }
    // Ended programs are noticed through a descriptor; they are never reaped by the system
    // on its own, as they would be were SIGCHLD ignored.
    sigset_t childEnds;
    sigemptyset(&childEnds);
    sigaddset(&childEnds, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &childEnds, nullptr);
    g_childEnds = MoveAboveGiven(::signalfd(-1, &childEnds, SFD_CLOEXEC | SFD_NONBLOCK));
    g_channel = MoveAboveGiven(g_channel);
    g_keep = MoveAboveGiven(g_keep);
    if (g_channel < 0 || g_childEnds < 0)
        return 2;
    ::fcntl(g_channel, F_SETFD, FD_CLOEXEC);
    if (g_keep >= 0)
        ::fcntl(g_keep, F_SETFD, FD_CLOEXEC);
    // Nothing else of Quorvel's: no terminal, pipe or display connection.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd < 3; ++fd)
        if (null >= 0 && fd != null)
            ::dup2(null, fd);
    for (int fd = 3; fd < kLowestOwn; ++fd)
        if (fd != null)
            ::close(fd);
    // What Quorvel was given by whoever started it and left open on exec reaches no program.
    ::close_range(kLowestOwn, ~0U, CLOSE_RANGE_CLOEXEC);
    constexpr int kLongestCheckMs = 400;
    int checkMs = kCheckMs;
    for (;;) {
        std::vector<pollfd> polled{{g_channel, POLLIN, 0}, {g_childEnds, POLLIN, 0}};
        for (const Program &program : g_programs)
            polled.push_back({program.link, POLLIN, 0});
        const int rc = ::poll(polled.data(), polled.size(), Waiting() ? checkMs : -1);
        if (rc < 0 && errno != EINTR)
            EndAll();
        // A group that stays (a plot window left open) is looked at less and less often; any
        // end or request looks again at once.
        checkMs = rc == 0 ? std::min(checkMs * 2, kLongestCheckMs) : kCheckMs;
        NoteEnds();
        // A link's end is served before the programs it may add move the list.
        for (size_t i = 2; i < polled.size(); ++i) {
            if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            for (Program &program : g_programs)
                if (program.link == polled[i].fd && program.link >= 0)
                    Serve(program);
        }
        if (polled[0].revents)
            ServeChannel();
        ReleaseEmptyGroups();
    }
}
