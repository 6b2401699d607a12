#pragma once
// What Quorvel and its guard say to each other. Plain C++: the guard links nothing else.
//
// The guard starts every program Quorvel runs and is its parent: it keeps an ended program
// unreaped, and so its process id and the id of its process group taken, until no process of
// the group runs any more. Only then may the system give the id to another process, and from
// then on the guard never signals it. Quorvel asks the guard to signal a group; when Quorvel
// has gone (its end of the channel closes), the guard ends every group it still holds.
//
// The channel is a socket pair of packets. A start: Quorvel opens a link (another packet
// socket pair) for the program, writes the start request into it with the program's
// descriptors, and hands the guard the other end of the link in a one-byte packet on the
// channel. Everything else about that program goes over its link.
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace qv::guard {

// The descriptors that come with a start request, in this order.
enum StartDescriptor {
    kTicket,  // a pipe holding one byte: the start goes ahead only for whoever reads it first
    kInput,   // becomes standard input
    kOutput,  // becomes standard output and standard error
    kFolder,  // the folder to start the program in
    kRequest, // a file in memory holding the start request's bytes, however many
    kStartDescriptors
};

// The start request's bytes (in the kRequest file; the packet itself holds one byte): the
// header, then program, arguments and environment, each ended by a NUL byte.
struct StartHeader {
    int32_t arguments = 0;   // after the program
    int32_t environment = 0; // entries "NAME=value"
};

// The longest start request the guard takes: more than the system lets a program be given.
constexpr int kMaxStartBytes = 64 << 20;

// From the guard, on a program's link.
struct Report {
    enum Kind : int32_t {
        Started,  // a: the program's process id, which is its group's too
        Failed,   // a: the error that kept it from starting
        Ended,    // the program has ended: a is 1 when it exited with status b, 2 when signal b ended it
        Released, // no process of its group runs any more; the guard has let the id go
    };
    int32_t kind = Started;
    int32_t a = 0;
    int32_t b = 0;
};

// From Quorvel, on a program's link: send a signal to the program's group, if the guard still
// holds it. A link that Quorvel closes only ends the talk: the group stays guarded.
struct SignalRequest {
    int32_t signal = 0;
};

// The lowest descriptor either side keeps for itself while a program is being started: every
// number below it may be one a started program is given.
constexpr int kLowestOwn = 10;

// Moves fd, closed on exec, to kLowestOwn or above; -1 when that fails.
inline int MoveAboveGiven(int fd)
{
    if (fd < 0 || fd >= kLowestOwn)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kLowestOwn);
    ::close(fd);
    return moved;
}

// How long the guard gives the groups it still holds to end, after SIGTERM, before SIGKILL,
// once Quorvel has gone.
constexpr int kGraceMs = 1000;
// How often the guard looks whether an ended program's group still has a process running.
constexpr int kCheckMs = 50;

} // namespace qv::guard
