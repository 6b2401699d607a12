#include "modules/refresh/Graphics1.h"

#include "platform/chart/Chart.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace qv::refresh {

double ChartX(double dateTime) {
    const double day = std::floor(dateTime);
    const QDate date = QDate(1899, 12, 30).addDays(qint64(day));
    const int second = int(std::lround((dateTime - day) * 86400.0));
    modules::MessageTime t;
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = second / 3600;
    t.minute = second / 60 % 60;
    t.second = second % 60;
    return t.DayOfYearTime();
}

chart::Chart IntervalChart(const MessageRecords &records, const IntervalSeries &series, const QString &title,
                           int limit) {
    chart::Chart chart;
    chart::Series &intervals = chart.AddSeries(chart::SeriesKind::Line, Qt::red);
    chart::Series &limits = chart.AddSeries(chart::SeriesKind::Line, Qt::blue, chart::LineStyle::Dotted);

    // A silence of the analysed messages well beyond their limit is a gap in the messages
    // and is not bridged; the interval measured across it still shows, as the line from
    // its point to the next one.
    const double limitDays = (limit == FastCorrectionLimitMarker ? 0 : limit) / 86400.0;
    intervals.breakBeyond = std::max(modules::kChartLineBreak, 2 * limitDays);

    double lo = 367, hi = 0;
    intervals.Reserve(std::size_t(series.Count()));
    for (int i = 0; i < series.Count(); ++i) {
        const double x = ChartX(series.times[std::size_t(i)]);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        intervals.Add(x, series.intervals[std::size_t(i)]);
    }
    // A chart without an interval spans the days of the period read, not every day of a
    // year, so that it shows the time that held no interval.
    if (series.Count() == 0 && records.RecordCount() > 0) {
        const auto [first, last] = std::minmax_element(
            records.Records().begin(), records.Records().end(),
            [](const MessageRecord &a, const MessageRecord &b) { return a.time < b.time; });
        const double a = ChartX(first->time), b = ChartX(last->time); // b < a across New Year
        lo = std::floor(std::min(a, b));
        hi = std::floor(std::max(a, b)) + 1;
        chart.SetBottomAxisLimits(lo, hi);
    }
    if (limit == FastCorrectionLimitMarker) {
        const IntervalSeries fc = records.FastCorrectionLimits();
        limits.breakBeyond = modules::kChartLineBreak;
        for (int i = 0; i < fc.Count(); ++i)
            limits.Add(ChartX(fc.times[std::size_t(i)]), fc.intervals[std::size_t(i)]);
    } else {
        limits.Add(lo, limit);
        limits.Add(hi, limit);
    }

    chart.SetTitle(title);
    chart.SetBottomAxisTitle("Day Of Year [-]");
    chart.SetLeftAxisTitle("Update Interval [s]");
    return chart;
}

void PlotIntervals(const MessageRecords &records, const IntervalSeries &series, const QString &title,
                   const QString &fileName, int limit) {
    IntervalChart(records, series, title, limit).SaveBmp(fileName);
}

} // namespace qv::refresh
