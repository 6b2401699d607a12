// The off-screen chart: size, white background, what each series kind puts on the
// image, and the BMP file it writes.
#include "platform/chart/Chart.h"
#include "platform/core/FileWrite.h"
#include "platform/image/Bitmap.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QtEndian>

using qv::chart::Chart;
using qv::chart::LineStyle;
using qv::chart::Series;
using qv::chart::SeriesKind;

namespace {

int CountPixels(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
    return n;
}

} // namespace

TEST(Chart, EmptyChartIsWhiteAndOfTheFixedSize)
{
    Chart chart;
    const QImage image = chart.Render();
    EXPECT_EQ(image.width(), 875);
    EXPECT_EQ(image.height(), 647);
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(870, 640) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Chart, EachSeriesKindDrawsInItsColour)
{
    Chart chart;
    chart.SetTitle("Title");
    chart.SetBottomAxisTitle("Day Of Year [-]");
    chart.SetLeftAxisTitle("Value");
    auto &line = chart.AddSeries(SeriesKind::Line, Qt::red);
    for (int i = 0; i < 100; ++i)
        line.Add(i, i % 7);
    Chart bars;
    auto &b = bars.AddSeries(SeriesKind::VerticalBars, Qt::red);
    for (int v = 0; v < 16; ++v)
        b.Add(v, v == 3 ? 50 : 0);
    Chart points;
    auto &p = points.AddSeries(SeriesKind::Points, Qt::black);
    p.Add(1, 1, Qt::green);
    p.Add(2, 2, Qt::blue);
    p.Add(3, 3);

    EXPECT_GT(CountPixels(chart.Render(), qRgb(255, 0, 0)), 500);
    // One bar of height 50 on an automatic axis: a filled block of red.
    EXPECT_GT(CountPixels(bars.Render(), qRgb(255, 0, 0)), 5000);
    const QImage pi = points.Render();
    EXPECT_GT(CountPixels(pi, qRgb(0, 255, 0)), 8);
    EXPECT_GT(CountPixels(pi, qRgb(0, 0, 255)), 8);
}

TEST(Chart, FixedLeftLimitsHideValuesOutsideThem)
{
    // The same point is visible with automatic limits and lies above fixed ones.
    Chart autoChart, fixedChart;
    for (Chart *c : {&autoChart, &fixedChart})
        c->AddSeries(SeriesKind::Points, Qt::blue).Add(5, 60);
    fixedChart.SetLeftAxisLimits(0, 50);
    EXPECT_GT(CountPixels(autoChart.Render(), qRgb(0, 0, 255)), 8);
    EXPECT_EQ(CountPixels(fixedChart.Render(), qRgb(0, 0, 255)), 0);
}

TEST(Chart, LegendListsOnlySeriesWithATitle)
{
    Chart hidden, untitled, titled;
    for (Chart *c : {&hidden, &untitled, &titled}) {
        c->SetLegendVisible(c != &hidden);
        auto &s = c->AddSeries(SeriesKind::Line, Qt::blue);
        s.Add(0, 0);
        s.Add(1, 1);
        if (c == &titled)
            s.title = "UDRE";
    }
    EXPECT_EQ(untitled.Render(), hidden.Render());
    EXPECT_NE(titled.Render(), hidden.Render());
}

TEST(Chart, PointsOnOnePixelShowTheLastPointsColour)
{
    Chart chart;
    chart.SetLeftAxisLimits(0, 10);
    auto &s = chart.AddSeries(SeriesKind::Points, Qt::black);
    for (int i = 0; i < 1000; ++i)
        s.Add(5, 5, i % 2 ? QColor(Qt::red) : QColor(Qt::green));
    s.Add(0, 0); // widens the bottom axis
    s.Add(10, 10);
    const QImage image = chart.Render();
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 8);
    EXPECT_EQ(CountPixels(image, qRgb(0, 255, 0)), 0);
}

TEST(Chart, SavesA24BitBmpAndReplacesAnOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.bmp");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    Chart chart;
    chart.SetTitle("Saved");
    chart.AddSeries(SeriesKind::Line, Qt::red).Add(1, 1);
    chart.SaveBmp(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(54);
    ASSERT_EQ(header.size(), 54);
    EXPECT_EQ(header.left(2), "BM");
    auto le32 = [&](int at) { return qFromLittleEndian<qint32>(header.constData() + at); };
    auto le16 = [&](int at) { return qFromLittleEndian<qint16>(header.constData() + at); };
    EXPECT_EQ(le32(18), 875);
    EXPECT_EQ(le32(22), 647);
    EXPECT_EQ(le16(28), 24);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.bmp"}); // no temporary left
    QImage loaded(path);
    EXPECT_GT(CountPixels(loaded, qRgb(0, 0, 0)), 100); // title and axes: not blank
}

// A module's chart is made anew: a link at its name is replaced, what it leads to kept.
TEST(Chart, SavedChartReplacesALinkAtItsNameAndLeavesItsTargetAlone)
{
    QTemporaryDir dir, outside;
    const QString user = outside.filePath("user.bmp");
    {
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own picture");
    }
    const QString path = dir.filePath("QV_UDRE_PRN120_1.bmp");
    ASSERT_TRUE(QFile::link(user, path));
    Chart().SaveBmp(path);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QImage(path).size(), QSize(875, 647));
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "the user's own picture");
}

TEST(Chart, SavingIntoAMissingFolderThrows)
{
    QTemporaryDir dir;
    Chart chart;
    EXPECT_THROW(chart.SaveBmp(dir.filePath("missing/chart.bmp")), std::runtime_error);
}

TEST(Chart, TickLabelsHaveTheDecimalsTheirStepNeeds)
{
    const struct {
        const char *name;
        SeriesKind kind;
        double from, to;
        int decimals; // of every label on the bottom axis
    } cases[] = {
        {"ten minutes of day-of-year time", SeriesKind::Line, 123.0, 123.0 + 10 / 1440.0, 3},
        {"two minutes", SeriesKind::Line, 123.0, 123.0 + 2 / 1440.0, 5},
        {"five hours", SeriesKind::Line, 100.125, 100.333, 2},
        {"a day of update intervals in seconds", SeriesKind::Line, 0, 86400, 0},
        {"UDREI classes", SeriesKind::VerticalBars, 0, 15, 0},
    };
    for (const auto &c : cases) {
        Chart chart;
        auto &s = chart.AddSeries(c.kind, Qt::red);
        for (int i = 0; i <= 15; ++i)
            s.Add(c.from + (c.to - c.from) * i / 15, i);
        qv::chart::Layout layout;
        chart.Render(&layout);
        const QStringList &labels = layout.bottomLabels;
        ASSERT_GE(labels.size(), 3) << c.name;
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << c.name << ": " << labels.join(' ').toStdString();
        for (const QString &label : labels) {
            const qsizetype point = label.indexOf('.');
            EXPECT_EQ(point < 0 ? 0 : label.size() - point - 1, c.decimals) << c.name << ": " << label.toStdString();
        }
    }
    // A fixed number of decimals on the left axis stays as asked.
    Chart clock;
    clock.SetLeftAxisDecimals(1);
    clock.SetLeftAxisLimits(-3, 2);
    clock.AddSeries(SeriesKind::Line, Qt::red).Add(0, 0);
    qv::chart::Layout layout;
    clock.Render(&layout);
    ASSERT_FALSE(layout.leftLabels.isEmpty());
    for (const QString &label : layout.leftLabels)
        EXPECT_TRUE(label.endsWith(".0") || label.endsWith(".5")) << label.toStdString();
}

TEST(Chart, AutomaticRangesKeepEverySeriesOffTheFrame)
{
    // Intervals of 0 to 6 s and their limit line at 6 s, as the refresh charts draw them:
    // neither the limit nor the lowest intervals may lie on the frame. Bars likewise.
    Chart intervals;
    auto &red = intervals.AddSeries(SeriesKind::Line, Qt::red);
    for (int i = 0; i < 200; ++i)
        red.Add(100 + i / 1440.0, i % 7 == 0 ? 0 : 6);
    auto &limit = intervals.AddSeries(SeriesKind::Line, Qt::blue);
    limit.Add(100, 6);
    limit.Add(100 + 199 / 1440.0, 6);
    Chart bars;
    auto &b = bars.AddSeries(SeriesKind::VerticalBars, Qt::red);
    for (int v = 0; v < 16; ++v)
        b.Add(v, v * 10);
    for (Chart *chart : {&intervals, &bars}) {
        qv::chart::Layout layout;
        const QImage image = chart->Render(&layout);
        const QRect area = layout.plotArea;
        EXPECT_LT(layout.leftMin, 0.0);
        EXPECT_GT(layout.leftMax, chart == &bars ? 150.0 : 6.0);
        // The frame's rows and the rows just inside it hold none of the series' colours.
        for (int y : {area.top() - 1, area.top(), area.top() + 1, area.bottom() - 1, area.bottom(), area.bottom() + 1})
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(p != 0xFF0000 && p != 0x0000FF) << "row " << y << ", column " << x;
            }
    }
    // Fixed limits are kept as they are.
    Chart fixed;
    fixed.SetLeftAxisLimits(0, 4);
    fixed.AddSeries(SeriesKind::Line, Qt::red).Add(1, 1);
    qv::chart::Layout layout;
    fixed.Render(&layout);
    EXPECT_EQ(layout.leftMin, 0);
    EXPECT_EQ(layout.leftMax, 4);
}

TEST(Chart, LineBreaksWhereNeighboursLieFurtherApartThanItsBreak)
{
    // A day of day-of-year time without the hour from 10:00 to 11:00, once a second (so
    // many points that several share a pixel column) and once a minute; joined across the
    // hour only without a break.
    const double day = 123, fiveMinutes = 5 / 1440.0;
    const struct {
        const char *name;
        int step; // seconds between points
        double breakBeyond;
        bool drawnAcross;
    } cases[] = {
        {"a point a second, broken", 1, fiveMinutes, false},
        {"a point a minute, broken", 60, fiveMinutes, false},
        {"a point a minute, joined", 60, 0, true},
    };
    for (const auto &c : cases) {
        Chart chart;
        chart.SetLeftAxisLimits(-2, 2);
        auto &s = chart.AddSeries(SeriesKind::Line, Qt::red);
        s.breakBeyond = c.breakBeyond;
        for (int t = 0; t < 86400; t += c.step)
            if (t < 10 * 3600 || t >= 11 * 3600)
                s.Add(day + t / 86400.0, (t / 60) % 2);
        qv::chart::Layout layout;
        const QImage image = chart.Render(&layout);
        auto column = [&](double x) {
            return layout.plotArea.left() +
                   (x - layout.bottomMin) / (layout.bottomMax - layout.bottomMin) * layout.plotArea.width();
        };
        int redColumns = 0;
        const int from = int(column(day + 10 / 24.0)) + 2, to = int(column(day + 11 / 24.0)) - 2;
        for (int x = from; x <= to; ++x)
            for (int y = layout.plotArea.top(); y <= layout.plotArea.bottom(); ++y)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
                    ++redColumns;
                    break;
                }
        EXPECT_EQ(redColumns, c.drawnAcross ? to - from + 1 : 0) << c.name;
        EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 1000) << c.name << ": the rest is drawn";
    }

    // A point left alone between two breaks is still drawn.
    Chart lone;
    lone.SetLeftAxisLimits(0, 2);
    auto &s = lone.AddSeries(SeriesKind::Line, Qt::red);
    s.breakBeyond = fiveMinutes;
    s.Add(day, 0.5);
    s.Add(day + fiveMinutes / 2, 0.5);
    s.Add(day + 0.5, 1.5);
    s.Add(day + 1, 0.5);
    qv::chart::Layout layout;
    const QImage image = lone.Render(&layout);
    int redAbove = 0; // the middle point's pixel, the only red above the value 1
    for (int y = layout.plotArea.top(); y < layout.plotArea.center().y(); ++y)
        for (int x = layout.plotArea.left(); x <= layout.plotArea.right(); ++x)
            redAbove += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GE(redAbove, 1);
    EXPECT_LE(redAbove, 4);
}

// The charts of a run share one image and one file buffer: each file must hold its own
// chart only, nothing left over from the one saved before.
TEST(Chart, ChartsSavedOneAfterAnotherHoldOnlyTheirOwnPixels)
{
    QTemporaryDir dir;
    Chart full, empty;
    full.SetTitle("Full");
    full.SetLegendVisible(true);
    Series &s = full.AddSeries(SeriesKind::Points, Qt::red);
    s.title = "many";
    for (int i = 0; i < 500; ++i)
        s.Add(i, i % 37);
    empty.SetTitle("Empty");
    for (const Chart *chart : {&full, &empty, &full}) {
        const QString path = dir.filePath("chart.bmp");
        chart->SaveBmp(path);
        const QImage saved = qv::LoadBitmapFile(path);
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), chart->Render()) << chart->Title().toStdString();
    }
}

TEST(Chart, FailedSaveNamesTheFileAndTheReason)
{
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath("img"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly)); // a file where the folder should be
    notAFolder.close();
    const QString path = dir.filePath("img/chart.bmp");
    try {
        Chart().SaveBmp(path);
        ADD_FAILURE() << "no failure";
    } catch (const qv::FileWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write file \"" + path.toStdString() + "\". Not a directory");
    }
}

// The bytes of Qt's own BMP writer, for every row padding and for pixels whose unused
// byte is not zero.
TEST(Bitmap, EncodedFileIsTheOneQtWrites)
{
    for (int width : {1, 2, 3, 4, 5, 8, 9, 13, 875}) {
        QImage image(width, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgba(17 * x + 3, 40 * y + 7, 255 - 9 * x - y, 77));
        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&buffer, "bmp").write(image));
        QByteArray ours("left over from an earlier, larger file of another size");
        qv::EncodeBitmap24(image, ours);
        EXPECT_EQ(ours.toHex(), qt.toHex()) << "width " << width;
    }
}

// Written a part at a time, the file is the one encoded whole: rows split across parts, a
// row longer than a part, images in other formats and a stated resolution.
TEST(Bitmap, FileWrittenInPartsIsTheOneEncodedWhole)
{
    const auto pattern = [](QSize size, QImage::Format format) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgba(x * 7 + y, y * 13 + x / 3, (x ^ y) & 0xFF, 200));
        return image.convertToFormat(format);
    };
    const struct {
        const char *name;
        QImage image;
    } cases[] = {
        {"one pixel", pattern({1, 1}, QImage::Format_RGB32)},
        {"a few parts, rows split across none", pattern({875, 1000}, QImage::Format_RGB32)},
        {"rows of odd length over a few parts", pattern({1201, 901}, QImage::Format_RGB32)},
        {"a row longer than a part", pattern({int(qv::kBitmapPartBytes / 3) + 5, 3}, QImage::Format_RGB32)},
        {"8-bit indexed", pattern({875, 647}, QImage::Format_Indexed8)},
        {"with alpha", pattern({333, 777}, QImage::Format_ARGB32)},
        {"300 dpi", [&] {
             QImage image = pattern({640, 480}, QImage::Format_RGB32);
             image.setDotsPerMeterX(11811);
             image.setDotsPerMeterY(11811);
             return image;
         }()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.bmp");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray whole;
        qv::EncodeBitmap24(c.image, whole);
        qv::SaveBitmapFileInParts(c.image, path, qv::AtLink::Replace);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        ASSERT_EQ(written.size(), whole.size());
        EXPECT_TRUE(written == whole) << "the bytes differ";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"graph.bmp"});
    EXPECT_THROW(qv::SaveBitmapFileInParts(QImage(), path, qv::AtLink::Replace), std::runtime_error);
}
