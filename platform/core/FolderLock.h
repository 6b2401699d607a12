#pragma once
// An exclusive lock on a folder, held while the object lives. It is taken on the folder
// itself, so nothing is written to take it, and the system drops it with the process that
// holds it however that ends (a crash or SIGKILL too): no stale lock can stop a later
// start. Programs started meanwhile do not inherit it, but for those that are given its
// descriptor on purpose (the guard's, see ChildGuard): they hold it with this object.
#include <QString>
#include <sys/types.h>
#include <vector>

namespace qv {

class FolderLock {
public:
    enum class Result {
        Taken,         // held by this object until it goes
        HeldElsewhere, // another process (or another lock object) holds it
        Unavailable,   // the folder cannot be opened or locked (a file system without locks)
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock on folder without waiting; a lock this object held before is dropped.
    Result Take(const QString &folder);
    // Drops the lock, if held.
    void Release();
    // The open folder that carries the lock, -1 when none is held. A process forked
    // meanwhile that keeps it open holds the lock until it closes it, or ends.
    int Descriptor() const { return fd_; }

    // A process that holds the lock on a folder.
    struct Holder {
        pid_t pid = 0;
        QString name;         // as the system names it (at most 15 bytes of it)
        bool stopped = false; // stopped by a signal: it holds the lock until it goes on and ends
    };
    // The processes that hold the lock on folder, lowest id first: several when the one that
    // took it forked with it open. None when the folder is free, or when the system does not
    // tell (no /proc, or processes of another user).
    static std::vector<Holder> Holders(const QString &folder);

private:
    int fd_ = -1;
};

} // namespace qv
