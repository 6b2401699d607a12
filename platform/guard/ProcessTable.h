#pragma once
// What the system lists of its processes, read from /proc: each one's state letter and process
// group. Plain C++, for the guard program as well.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace qv::guard {

// Calls seen(state, group) for each process listed now, until it returns false. A process
// that ends meanwhile may be left out. False when /proc cannot be read.
template <typename Seen> bool ForEachProcess(Seen seen)
{
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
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
        int group = 0;
        if (!fields || std::sscanf(fields + 1, " %c %d %d", &state, &parent, &group) != 3)
            continue;
        if (!seen(state, pid_t(group)))
            break;
    }
    ::closedir(proc);
    return true;
}

// Whether a process in this state has ended (and waits to be reaped, or is being reaped).
inline bool HasEnded(char state) { return state == 'Z' || state == 'X'; }

} // namespace qv::guard
