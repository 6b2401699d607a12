#pragma once
// An off-screen chart saved as a BMP file: a white two-dimensional chart of 875 x 647
// pixels with a title line, axis titles, line, vertical-bar and point series, automatic
// or fixed left-axis limits, an optional legend and a foot text. The caller fills it and
// saves it; nothing is ever shown and no event loop runs. Drawing needs a QApplication
// (the offscreen platform will do). The bottom rows of the image stay white for the
// notice that the main program writes there (GraphNotice.h).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace qv::chart {

enum class SeriesKind {
    Line,         // points joined in order of x
    VerticalBars, // one bar from 0 to y at each x
    Points,       // a diagonal cross at each point
};

enum class LineStyle { Solid, Dotted };

struct Series {
    SeriesKind kind = SeriesKind::Line;
    QColor color = Qt::red;
    LineStyle style = LineStyle::Solid;
    QString title; // the legend's text; a series without a title is not listed
    std::vector<double> x, y;
    // Points only: the colours of the points given one; the others take the series colour.
    std::vector<QRgb> pointColors;
    // Line only: neighbouring points (in order of x) further apart in x than this are not
    // joined, so that a silence in the data shows as a gap; 0 joins them all.
    double breakBeyond = 0;

    void Add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
    // A point in its own colour (Points series).
    void Add(double px, double py, QColor c)
    {
        pointColors.resize(x.size(), color.rgb());
        Add(px, py);
        pointColors.push_back(c.rgb());
    }
    void Reserve(std::size_t n)
    {
        x.reserve(n);
        y.reserve(n);
    }
    std::size_t Count() const { return x.size(); }
};

// Where a drawing put the plot: the area inside the frame, the axis ranges and the tick
// labels, in the order drawn.
struct Layout {
    QRect plotArea;
    double bottomMin = 0, bottomMax = 0, leftMin = 0, leftMax = 0;
    QStringList bottomLabels, leftLabels;
};

class Chart {
public:
    static constexpr int kWidth = 875;
    static constexpr int kHeight = 647;

    Chart();

    // One title line (16 points), axis titles (12 points; labels 10 points).
    void SetTitle(const QString &title) { title_ = title; }
    void SetBottomAxisTitle(const QString &title) { bottomTitle_ = title; }
    void SetLeftAxisTitle(const QString &title) { leftTitle_ = title; }
    // Fixed left-axis limits; without them the axis spans the values drawn and a small
    // margin, so that nothing is drawn on the frame.
    void SetLeftAxisLimits(double minimum, double maximum) { leftLimits_ = {minimum, maximum}; }
    // Fixed bottom-axis limits, the same way.
    void SetBottomAxisLimits(double minimum, double maximum) { bottomLimits_ = {minimum, maximum}; }
    // Left-axis labels with a fixed number of decimals; without, the labels of both axes
    // have as many decimals as their tick step needs.
    void SetLeftAxisDecimals(int decimals) { leftDecimals_ = decimals; }
    void SetLegendVisible(bool visible) { legend_ = visible; }
    // A line of text below the chart.
    void SetFootText(const QString &text, const QFont &font);

    // The series live as long as the chart; the reference stays valid.
    Series &AddSeries(SeriesKind kind, QColor color, LineStyle style = LineStyle::Solid);
    const std::deque<Series> &AllSeries() const { return series_; }

    const QString &Title() const { return title_; }
    const QString &BottomAxisTitle() const { return bottomTitle_; }
    const QString &LeftAxisTitle() const { return leftTitle_; }
    const std::optional<std::pair<double, double>> &LeftAxisLimits() const { return leftLimits_; }
    const std::optional<std::pair<double, double>> &BottomAxisLimits() const { return bottomLimits_; }
    bool LegendVisible() const { return legend_; }
    const QString &FootText() const { return foot_; }

    // Draws the chart on a white image of 875 x 647 pixels; layout, when given, receives
    // where the plot went.
    QImage Render(Layout *layout = nullptr) const;
    // Draws the chart and writes it as a 24-bit BMP file, replacing any file of that name
    // only once the new one is complete. Throws std::runtime_error on failure
    // (qv::FileWriteError, naming the file and the reason, when it cannot be written).
    void SaveBmp(const QString &fileName) const;

private:
    // Draws the chart on an image of 875 x 647 pixels, white first; layout, when given,
    // receives where the plot went.
    void RenderOnto(QImage &image, Layout *layout = nullptr) const;

    QString title_, bottomTitle_, leftTitle_, foot_;
    QFont footFont_;
    std::optional<std::pair<double, double>> leftLimits_, bottomLimits_;
    int leftDecimals_ = -1;
    bool legend_ = false;
    std::deque<Series> series_;
};

} // namespace qv::chart
