// QV_UDRE: the UDRE and fast-correction module program.
#include "modules/udre/UdreModule.h"

int main(int argc, char **argv)
{
    qv::udre::UdreRun run;
    return qv::modules::RunModule(argc, argv, qv::udre::MakeUdreProgram(run));
}
