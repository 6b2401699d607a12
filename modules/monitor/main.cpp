// QV_MONITOR: charts the monitoring status of every satellite of the downloaded messages.
#include "modules/monitor/MonitorModule.h"

int main(int argc, char **argv)
{
    qv::monitor::MonitorModule module;
    return qv::modules::RunModule(argc, argv, module.Program());
}
