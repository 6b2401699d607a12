#pragma once
// A process of the test's own with a process id the test chooses: a "setsid sleep 60" that
// has been given the id an ended process left, in a session and so a process group of its own.
#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <linux/sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Made as soon as the id is free: tried again at once while another process has it, for at
// most withinMs. Choosing the id needs root; returns -errno when it cannot be had.
inline pid_t StartWithPid(pid_t pid, int withinMs = 0)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        clone_args args{};
        args.exit_signal = SIGCHLD;
        args.set_tid = reinterpret_cast<uintptr_t>(&pid);
        args.set_tid_size = 1;
        const long rc = ::syscall(SYS_clone3, &args, sizeof args);
        if (rc == 0) {
            // Forked from a program with threads: only calls that are safe there.
            if (::setsid() < 0)
                ::_exit(1);
            char *argv[] = {const_cast<char *>("sleep"), const_cast<char *>("60"), nullptr};
            ::execv("/bin/sleep", argv);
            ::_exit(127);
        }
        if (rc > 0)
            return pid_t(rc);
        if (errno != EEXIST || timer.elapsed() >= withinMs)
            return pid_t(-errno);
    }
}
