/*
 * Maps a UDREI to a monitoring status, a status to its chart colour, and the highest plotted row
 * to an axis top.
 */
#include "modules/monitor/MonitoringStatus.h"

#include "modules/common/QuorvelFunctions.h"

namespace qv::monitor {

int MonitoringStatus(int udrei)
{
    if (udrei >= 0 && udrei <= 13)
        return 1;
    if (udrei == 14)
        return 2;
    if (udrei == 15)
        return 3;
    return 0;
}

std::uint32_t StatusColor(int status)
{
    switch (status) {
    case 1: return modules::MakeColor(0, 255, 0);
    case 3: return modules::MakeColor(255, 0, 0);
    default: return modules::MakeColor(0, 0, 0);
    }
}

int AllPrnAxisTop(int highestRow)
{
    constexpr int top = 50;
    // A highest row of 58 gives 60, and 60 gives 70, the next ten strictly above.
    return highestRow <= top ? top : (highestRow / 10 + 1) * 10;
}

} // namespace qv::monitor
