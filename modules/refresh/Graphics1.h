#pragma once
// The update-interval chart of QV_MT_Refresh: the intervals of one analysis as a red
// line and their limit as a blue dotted line, saved as a BMP file.
#include "modules/refresh/MessageRecords.h"
#include "platform/chart/Chart.h"

#include <QString>

namespace qv::refresh {

// The x value of a time chart for a record time: the day of the year plus the fraction
// of the day.
double ChartX(double dateTime);

// The chart of an interval series: the intervals, and the limit drawn as PlotIntervals
// says. A series without a point spans the days of the records, whole days.
chart::Chart IntervalChart(const MessageRecords &records, const IntervalSeries &series, const QString &title,
                           int limit);

// Draws the series and saves the chart under fileName. limit is the interval limit in
// seconds, drawn across the series' x range (the period's days when the series has no
// point), or FastCorrectionLimitMarker, which draws
// the limits of the type 7 records instead. Throws std::runtime_error when the file
// cannot be written.
void PlotIntervals(const MessageRecords &records, const IntervalSeries &series, const QString &title,
                   const QString &fileName, int limit);

} // namespace qv::refresh
