#pragma once
// What the build-time document programs share: the count of their arguments checked, and
// the off-screen platform chosen before their application object exists, so that the build
// never needs a display.
#include <QByteArray>
#include <QtGlobal>
#include <cstdio>

// False, with the usage line on standard error, when the command line does not have the
// number of arguments the usage names.
inline bool StartBuildTool(int argc, int arguments, const char *usage)
{
    if (argc != arguments + 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}
