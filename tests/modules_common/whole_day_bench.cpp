// A whole day's run of each module program, charts included, over the same 86,400 lines
// of the sample broadcast given once as one file and once as the 24 hour files that the
// download leaves. Each run is the real program started as a child in its working
// folder; the time reported is that child's CPU time (user + system, from wait4), so the
// load of other processes on the machine does not enter it. Page faults are counted too.
#include "standins/broadcast/BroadcastModel.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;
namespace broadcast = qv::broadcast;

constexpr int kHours = 24;

// The working folders of both days, written once per process: "one" lists a single file
// of the whole day, "hours" the same lines cut into hour files.
class DayFolders {
public:
    static const DayFolders &Get()
    {
        static const DayFolders folders;
        return folders;
    }
    fs::path Folder(int files) const { return root_ / (files == 1 ? "one" : "hours"); }

private:
    DayFolders() : root_(dir_.path().toStdString())
    {
        const broadcast::GeoBroadcast geo(120, 1);
        const broadcast::Seconds start = broadcast::HourStart(2024, 122, 0);
        std::string hours[kHours];
        for (broadcast::Seconds s = 0; s < 86400; ++s)
            hours[s / 3600] += geo.LineAt(start + s) + "\r\n";

        const fs::path one = Folder(1), split = Folder(kHours);
        for (const fs::path &folder : {one, split})
            fs::create_directories(folder / "img");
        std::ofstream whole(one / "day.ems", std::ios::binary);
        std::ofstream list(split / "downloaded.lst", std::ios::binary);
        for (int h = 0; h < kHours; ++h) {
            whole << hours[h];
            const std::string name = "h" + std::to_string(h) + ".ems";
            std::ofstream(split / name, std::ios::binary) << hours[h];
            list << name << "\r\n";
        }
        std::ofstream(one / "downloaded.lst", std::ios::binary) << "day.ems\r\n";
    }

    QTemporaryDir dir_;
    fs::path root_;
};

std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a module program in a folder, its console going to a file there. Returns false
// with a reason when it could not be started or did not end normally.
bool RunChild(const std::string &program, const fs::path &folder, rusage &usage, std::string &reason)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        reason = program + ": " + std::strerror(error);
        return false;
    }
    int status = 0;
    while (wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR) {
            reason = "wait4 failed";
            return false;
        }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        reason = program + " did not end normally";
        return false;
    }
    return true;
}

double Seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// state.range(0): the number of files the day comes in (1 or 24).
void WholeDay(benchmark::State &state, const char *module)
{
    const std::string program = std::string(QV_MODULE_DIR) + "/" + module;
    const fs::path folder = DayFolders::Get().Folder(int(state.range(0)));
    double faults = 0;
    for (auto _ : state) {
        rusage usage{};
        std::string reason;
        if (!RunChild(program, folder, usage, reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        const std::string console = ReadText(folder / "console.txt");
        if (console.find("ERROR:") != std::string::npos || console.find("Processing finished") == std::string::npos) {
            state.SkipWithError(("the run failed: " + console).c_str());
            return;
        }
        state.SetIterationTime(Seconds(usage.ru_utime) + Seconds(usage.ru_stime));
        faults += double(usage.ru_minflt + usage.ru_majflt);
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
}

void Register(const char *module)
{
    benchmark::RegisterBenchmark((std::string("WholeDay/") + module).c_str(), WholeDay, module)
        ->ArgName("files")
        ->Arg(1)
        ->Arg(kHours)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

const bool registered = [] {
    for (const char *module : {"QV_UDRE", "QV_MONITOR", "QV_LTC", "QV_MT_Refresh"})
        Register(module);
    return true;
}();

} // namespace
