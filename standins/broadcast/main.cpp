// QV_broadcast: fills the local message archive with a sample SBAS broadcast.
#include "standins/broadcast/BroadcastArchive.h"
#include "standins/broadcast/FirstStart.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

// Exit status: 0 on success or help, 2 when the arguments cannot be parsed (usage goes to stderr),
// 1 when the archive folder is refused, and 3 for any other failure.
int main(int argc, char **argv) {
    using namespace qv::broadcast;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // One reading of the clock, in whole seconds since the Unix epoch, serves both argument
    // parsing and the first-start files, so both see the same instant.
    const Seconds now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    ArchiveRequest request;
    try {
        request = ParseArguments(args, now);
    } catch (const std::invalid_argument &e) {
        std::fprintf(stderr, "QV_broadcast: %s\n%s", e.what(), Usage().c_str());
        return 2;
    }
    // Help is honoured only after parsing succeeds, so a bad argument next to it still exits with
    // 2.
    if (request.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    try {
        // Called for each partial file that the archive writer deletes, so that each one is
        // reported.
        const ArchiveResult result = WriteArchive(request, [](const std::string &path) {
            std::printf("QV_broadcast: removed %s, left halfway by a QV_broadcast that was stopped\n", path.c_str());
        });
        const std::string archive = ShownName(request.archive);
        // Zero written means that every hour was already there; result.kept counts those.
        if (result.written == 0)
            std::printf("QV_broadcast: the archive %s already holds every hour\n", archive.c_str());
        else
            std::printf("QV_broadcast: %d hour %s written into %s (%d already there)\n", result.written,
                        result.written == 1 ? "file" : "files", archive.c_str(), result.kept);
        if (request.firstStart) {
            // Runs only after the archive step has succeeded; anything it throws ends in the
            // handlers below.
            const FirstStartFiles files = WriteFirstStartFiles(request, now);
            for (const std::string &name : files.removed)
                std::printf("QV_broadcast: removed %s, left halfway by a first start that was stopped\n",
                            name.c_str());
            if (files.busy)
                std::printf("QV_broadcast: Quorvel or another first start is at work in this folder; the "
                            "first-start files are left to it\n");
            for (const std::string &name : files.written)
                std::printf("QV_broadcast: %s written for the first start\n", name.c_str());
            // No failure of the run command: the window starts as it does without the file.
            std::fflush(stdout);
            for (const std::string &failure : files.failures)
                std::fprintf(stderr, "QV_broadcast: %s; the first start goes on without it\n",
                             failure.c_str());
        }
        return 0;
    } catch (const ArchiveRefused &e) {
        // Its own status: the run command starts Quorvel all the same, as nothing went wrong
        // but the choice of folder.
        std::fprintf(stderr, "QV_broadcast: ERROR: %s\n", e.what());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "QV_broadcast: ERROR: %s\n", e.what());
        return 3;
    }
}
