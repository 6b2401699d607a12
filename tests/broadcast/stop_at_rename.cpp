// Loaded into a program with LD_PRELOAD: ends it with SIGKILL as it calls rename for the Nth
// time (QV_STOP_AT_RENAME=N), before that rename is made: a writer killed at that very moment.
#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>

extern "C" int rename(const char *from, const char *to) {
    static int calls = 0;
    const char *at = std::getenv("QV_STOP_AT_RENAME");
    if (at && ++calls == std::atoi(at))
        ::raise(SIGKILL);
    using Rename = int (*)(const char *, const char *);
    static const Rename next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}
