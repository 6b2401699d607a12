#pragma once
// What the monitoring-status charts make of a UDREI.
#include <cstdint>

namespace qv::monitor {

// 1 monitored (UDREI 0 to 13), 2 not monitored (14), 3 do not use (15); 0 for no UDREI.
int MonitoringStatus(int udrei);

// Colour of a status in the all-PRN chart (red in the low byte): green, black, red.
std::uint32_t StatusColor(int status);

// Row of a PRN in the all-PRN chart: the PRN below 100, PRN - 80 from 100 on (SBAS).
inline int ChartRow(int prn) { return prn < 100 ? prn : prn - 80; }

// Top of the all-PRN chart's left axis: 50, raised to the next ten above the highest
// plotted row when that row lies above 50, so that no plotted PRN falls off the chart.
int AllPrnAxisTop(int highestRow);

} // namespace qv::monitor
