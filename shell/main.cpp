// Quorvel: the main program.
#include "platform/gui/Application.h"
#include "shell/Startup.h"

int main(int argc, char **argv)
{
    qv::GuardedApplication qtApplication(argc, argv);
    return RunQuorvel();
}
