// QV_LTC: charts the long-term satellite corrections of the downloaded messages.
#include "modules/ltc/LtcModule.h"

int main(int argc, char **argv)
{
    qv::ltc::LtcModule module;
    return qv::modules::RunModule(argc, argv, module.Program());
}
