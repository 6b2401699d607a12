// The off-screen chart: size, white background, what each series kind puts on the
// image, and the BMP file it writes.
#include "platform/chart/Chart.h"
#include "platform/core/FileWrite.h"
#include "platform/image/Bitmap.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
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

TEST(Chart, SavingIntoAMissingFolderThrows)
{
    QTemporaryDir dir;
    Chart chart;
    EXPECT_THROW(chart.SaveBmp(dir.filePath("missing/chart.bmp")), std::runtime_error);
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
