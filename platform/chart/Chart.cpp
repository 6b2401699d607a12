#include "platform/chart/Chart.h"

#include "platform/image/Bitmap.h"
#include "platform/image/GraphNotice.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qv::chart {

namespace {

constexpr double kTitlePoints = 16, kAxisTitlePoints = 12, kLabelPoints = 10;
constexpr int kCrossHalf = 3; // pixels from the centre of a point's cross to its ends
constexpr double kBarShare = 0.7; // share of the spacing between bars that a bar covers
constexpr int kMostBarTicks = 20;
// Share of an automatic range added at either end, so that no line, bar top or point
// cross lies on the frame.
constexpr double kRangeMargin = 0.03;

struct Span {
    double lo = 0, hi = 0;
    bool found = false;
    void Take(double v)
    {
        if (std::isnan(v))
            return;
        if (!found)
            lo = hi = v, found = true;
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
};

Span SpanOf(const std::vector<double> &values)
{
    Span s;
    for (double v : values)
        s.Take(v);
    return s;
}

QCPRange ToRange(const Span &s, bool &foundRange)
{
    foundRange = s.found;
    return QCPRange(s.lo, s.hi);
}

// The narrowest spacing between neighbouring x values of a bar series; 1 for one bar.
double BarSpacing(const std::vector<double> &x)
{
    std::vector<double> sorted(x);
    std::sort(sorted.begin(), sorted.end());
    double spacing = 0;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const double d = sorted[i] - sorted[i - 1];
        if (d > 0 && (spacing == 0 || d < spacing))
            spacing = d;
    }
    return spacing > 0 ? spacing : 1.0;
}

// Point series drawn as diagonal crosses. Many points fall on the same pixel (a day of
// status points of forty satellites is millions of them), so each pixel is drawn once,
// in the colour and order of the last point that falls on it.
class CrossPoints : public QCPAbstractPlottable {
public:
    CrossPoints(QCPAxis *keyAxis, QCPAxis *valueAxis, const Series &series)
        : QCPAbstractPlottable(keyAxis, valueAxis), series_(series)
    {
    }

    double selectTest(const QPointF &, bool, QVariant *) const override { return -1; }
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain) const override
    {
        return ToRange(SpanOf(series_.x), foundRange);
    }
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const override
    {
        return ToRange(SpanOf(series_.y), foundRange);
    }

protected:
    void draw(QCPPainter *painter) override
    {
        // Points up to a cross's reach outside the axis rect still show in part.
        const QRect area = clipRect().adjusted(-kCrossHalf, -kCrossHalf, kCrossHalf, kCrossHalf);
        const int w = area.width(), h = area.height();
        const std::size_t n = series_.Count();
        std::vector<std::int32_t> pixel(n, -1);
        std::vector<std::int32_t> lastAt(std::size_t(w) * std::size_t(h), -1);
        for (std::size_t i = 0; i < n; ++i) {
            const double px = keyAxis()->coordToPixel(series_.x[i]);
            const double py = valueAxis()->coordToPixel(series_.y[i]);
            if (!(px >= area.left() && px < area.left() + w && py >= area.top() && py < area.top() + h))
                continue;
            const int col = int(px) - area.left(), row = int(py) - area.top();
            pixel[i] = row * w + col;
            lastAt[std::size_t(pixel[i])] = std::int32_t(i);
        }
        painter->setAntialiasing(false);
        painter->setBrush(Qt::NoBrush);
        QList<QLine> lines;
        QRgb batchColor = 0;
        auto flush = [&] {
            if (lines.isEmpty())
                return;
            painter->setPen(QPen(QColor::fromRgb(batchColor), 1));
            painter->drawLines(lines);
            lines.clear();
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (pixel[i] < 0 || lastAt[std::size_t(pixel[i])] != std::int32_t(i))
                continue;
            const QRgb c = i < series_.pointColors.size() ? series_.pointColors[i] : series_.color.rgb();
            if (c != batchColor)
                flush(), batchColor = c;
            const int x = area.left() + pixel[i] % w, y = area.top() + pixel[i] / w;
            lines.append(QLine(x - kCrossHalf, y - kCrossHalf, x + kCrossHalf, y + kCrossHalf));
            lines.append(QLine(x - kCrossHalf, y + kCrossHalf, x + kCrossHalf, y - kCrossHalf));
        }
        flush();
    }

    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override
    {
        painter->setPen(QPen(series_.color, 1));
        const QPointF c = rect.center();
        painter->drawLine(c + QPointF(-kCrossHalf, -kCrossHalf), c + QPointF(kCrossHalf, kCrossHalf));
        painter->drawLine(c + QPointF(-kCrossHalf, kCrossHalf), c + QPointF(kCrossHalf, -kCrossHalf));
    }

private:
    const Series &series_;
};

QFont SizedFont(const QFont &base, double points)
{
    QFont f(base);
    f.setPointSizeF(points);
    return f;
}

// Ticks labelled with as many decimals as their step needs: on a few minutes of
// day-of-year time the default six significant digits print "123.001" twice.
template <class Base>
class StepDecimalsTicker : public Base {
protected:
    double getTickStep(const QCPRange &range) override
    {
        step_ = Base::getTickStep(range);
        return step_;
    }
    QVector<QString> createLabelVector(const QVector<double> &ticks, const QLocale &locale, QChar, int) override
    {
        return Base::createLabelVector(ticks, locale, QLatin1Char('f'), DecimalsOf(step_));
    }

private:
    // The fewest decimals that write every multiple of step exactly (2.5e-4: 5).
    static int DecimalsOf(double step)
    {
        int decimals = 0;
        for (double scaled = std::abs(step); decimals < 12; scaled *= 10, ++decimals)
            if (std::abs(scaled - std::round(scaled)) <= 1e-6 * std::max(1.0, scaled))
                break;
        return decimals;
    }

    double step_ = 1;
};

// The points of a line series in order of x (points of equal x keep the order they were
// added in), with a NaN value wherever the line breaks, which QCustomPlot leaves undrawn.
// Points left alone between two breaks go to lone, since a line alone would not show them.
void LineData(const Series &s, QVector<double> &keys, QVector<double> &values, QVector<double> &loneKeys,
              QVector<double> &loneValues)
{
    std::vector<std::size_t> order(s.Count());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!std::is_sorted(s.x.begin(), s.x.end()))
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return s.x[a] < s.x[b]; });
    keys.reserve(qsizetype(order.size()));
    values.reserve(qsizetype(order.size()));
    auto breaksAt = [&](std::size_t k) { // between the k-1st and the kth point in order
        return s.breakBeyond > 0 && s.x[order[k]] - s.x[order[k - 1]] > s.breakBeyond;
    };
    bool brokenBefore = false;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const bool brokenAfter = k + 1 < order.size() && breaksAt(k + 1);
        if (brokenBefore) {
            keys.append((s.x[order[k - 1]] + s.x[i]) / 2);
            values.append(std::numeric_limits<double>::quiet_NaN());
        }
        if ((brokenBefore || k == 0) && (brokenAfter || k + 1 == order.size()) && (brokenBefore || brokenAfter))
            loneKeys.append(s.x[i]), loneValues.append(s.y[i]);
        keys.append(s.x[i]);
        values.append(s.y[i]);
        brokenBefore = brokenAfter;
    }
}

// An axis range that is never empty: a single value gets one unit on either side.
// share is the part of the range added at either end.
QCPRange Widened(const Span &s, double share)
{
    if (!s.found)
        return QCPRange(0, 1);
    if (s.lo == s.hi)
        return QCPRange(s.lo - 1, s.hi + 1);
    const double margin = (s.hi - s.lo) * share;
    return QCPRange(s.lo - margin, s.hi + margin);
}

} // namespace

Chart::Chart()
{
    footFont_.setItalic(true);
}

void Chart::SetFootText(const QString &text, const QFont &font)
{
    foot_ = text;
    footFont_ = font;
}

Series &Chart::AddSeries(SeriesKind kind, QColor color, LineStyle style)
{
    Series &s = series_.emplace_back();
    s.kind = kind;
    s.color = color;
    s.style = style;
    return s;
}

void Chart::RenderOnto(QImage &image, Layout *layout) const
{
    QCustomPlot plot;
    plot.setAutoAddPlottableToLegend(false);
    plot.setBackground(Qt::white);
    plot.setNotAntialiasedElements(QCP::aeAll); // crisp one-pixel lines, as the charts always had
    const QFont base = plot.font();

    // The notice's band below everything, the foot text included.
    plot.plotLayout()->setMargins(QMargins(0, 0, 0, notice::kBandHeight));
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(0, 0, new QCPTextElement(&plot, title_, SizedFont(base, kTitlePoints)));
    if (!foot_.isEmpty()) {
        auto *foot = new QCPTextElement(&plot, foot_, footFont_);
        foot->setTextColor(Qt::black);
        plot.plotLayout()->addElement(plot.plotLayout()->rowCount(), 0, foot);
    }

    for (QCPAxis *axis : {plot.xAxis, plot.yAxis}) {
        axis->setLabelFont(SizedFont(base, kAxisTitlePoints));
        axis->setTickLabelFont(SizedFont(base, kLabelPoints));
    }
    plot.xAxis->setLabel(bottomTitle_);
    plot.yAxis->setLabel(leftTitle_);
    plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new StepDecimalsTicker<QCPAxisTicker>));
    if (leftDecimals_ >= 0) {
        plot.yAxis->setNumberFormat("f");
        plot.yAxis->setNumberPrecision(leftDecimals_);
    } else {
        plot.yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new StepDecimalsTicker<QCPAxisTicker>));
    }

    Span xSpan, ySpan;
    for (const Series &s : series_) {
        QCPAbstractPlottable *plottable = nullptr;
        if (s.kind == SeriesKind::Line) {
            auto *graph = plot.addGraph();
            QVector<double> keys, values, loneKeys, loneValues;
            LineData(s, keys, values, loneKeys, loneValues);
            graph->setData(keys, values, true);
            graph->setPen(QPen(s.color, 1, s.style == LineStyle::Dotted ? Qt::DotLine : Qt::SolidLine));
            plottable = graph;
            if (!loneKeys.isEmpty()) {
                auto *lone = plot.addGraph();
                lone->setData(loneKeys, loneValues, true);
                lone->setLineStyle(QCPGraph::lsNone);
                lone->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDot));
                lone->setPen(QPen(s.color, 1));
            }
        } else if (s.kind == SeriesKind::VerticalBars) {
            auto *bars = new QCPBars(plot.xAxis, plot.yAxis);
            bars->setData(QVector<double>(s.x.begin(), s.x.end()), QVector<double>(s.y.begin(), s.y.end()));
            const double spacing = BarSpacing(s.x);
            const double width = spacing * kBarShare;
            // Bars stand for classes (UDREI values): one tick per bar, or per multiple of
            // them when there are many.
            QSharedPointer<StepDecimalsTicker<QCPAxisTickerFixed>> ticker(new StepDecimalsTicker<QCPAxisTickerFixed>);
            ticker->setTickStep(spacing);
            ticker->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
            ticker->setTickCount(std::clamp(int(s.Count()), 1, kMostBarTicks));
            plot.xAxis->setTicker(ticker);
            bars->setWidth(width);
            bars->setPen(QPen(Qt::black, 1));
            bars->setBrush(s.color);
            plottable = bars;
            if (!s.x.empty()) {
                const Span bx = SpanOf(s.x);
                xSpan.Take(bx.lo - width / 2);
                xSpan.Take(bx.hi + width / 2);
                ySpan.Take(0); // bars stand on zero
            }
        } else {
            plottable = new CrossPoints(plot.xAxis, plot.yAxis, s);
        }
        plottable->setName(s.title);
        if (legend_ && !s.title.isEmpty())
            plottable->addToLegend();
        const Span sx = SpanOf(s.x), sy = SpanOf(s.y);
        if (sx.found)
            xSpan.Take(sx.lo), xSpan.Take(sx.hi);
        if (sy.found)
            ySpan.Take(sy.lo), ySpan.Take(sy.hi);
    }

    if (bottomLimits_)
        plot.xAxis->setRange(bottomLimits_->first, bottomLimits_->second);
    else
        plot.xAxis->setRange(Widened(xSpan, kRangeMargin));
    if (leftLimits_)
        plot.yAxis->setRange(leftLimits_->first, leftLimits_->second);
    else
        plot.yAxis->setRange(Widened(ySpan, kRangeMargin));
    plot.legend->setVisible(legend_ && plot.legend->itemCount() > 0);
    plot.legend->setFont(SizedFont(base, kLabelPoints));

    image.fill(Qt::white);
    QCPPainter painter(&image);
    plot.toPainter(&painter, kWidth, kHeight);
    painter.end();
    if (layout) {
        layout->plotArea = plot.axisRect()->rect();
        layout->bottomMin = plot.xAxis->range().lower, layout->bottomMax = plot.xAxis->range().upper;
        layout->leftMin = plot.yAxis->range().lower, layout->leftMax = plot.yAxis->range().upper;
        layout->bottomLabels = plot.xAxis->tickVectorLabels();
        layout->leftLabels = plot.yAxis->tickVectorLabels();
    }
}

QImage Chart::Render(Layout *layout) const
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    RenderOnto(image, layout);
    return image;
}

void Chart::SaveBmp(const QString &fileName) const
{
    // Every chart has the same size: one image and one file buffer serve all the charts
    // a program saves, instead of megabytes allocated, touched and given back per chart.
    static thread_local QImage image(kWidth, kHeight, QImage::Format_RGB32);
    static thread_local QByteArray file;
    RenderOnto(image);
    // A chart is made anew: a link at its name is replaced, never written through.
    SaveBitmapFile(image, fileName, file, AtLink::Replace);
}

} // namespace qv::chart
