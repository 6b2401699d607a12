// The charts of the four modules as a user sees them once the main program has stamped
// its notice: every chart leaves the notice's band white, the lines of the time charts
// stop at a missing hour of messages, and the time axis of a short span is labelled
// without repeats. The modules run on the sample broadcast in a working folder of their own.
#include "modules/ltc/LtcModule.h"
#include "modules/monitor/MonitorModule.h"
#include "modules/refresh/RefreshProgram.h"
#include "modules/udre/UdreModule.h"
#include "platform/image/GraphNotice.h"
#include "standins/broadcast/BroadcastModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace broadcast = qv::broadcast;

namespace {

constexpr int kGeo = 120;

broadcast::Seconds Hour(int hour) { return broadcast::HourStart(2024, 100, hour); }

// A run of each module over hours 5 and 7 of the sample broadcast, hour 6 missing.
class ModuleCharts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        const QString previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_->path()));
        const broadcast::GeoBroadcast geo(kGeo, 1);
        for (const auto &[name, hour] : {std::pair{"h05.ems", 5}, std::pair{"h07.ems", 7}}) {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(geo.HourText(Hour(hour))));
        }
        {
            QFile list("downloaded.lst");
            ASSERT_TRUE(list.open(QIODevice::WriteOnly));
            list.write("h05.ems\r\nh07.ems\r\n");
        }
        std::FILE *console = std::fopen("/dev/null", "w");
        char name[] = "module";
        char *argv[] = {name, nullptr};
        qv::udre::UdreRun udre;
        qv::monitor::MonitorModule monitor;
        qv::ltc::LtcModule ltc;
        for (const qv::modules::ModuleProgram &program : {qv::udre::MakeUdreProgram(udre), monitor.Program(), ltc.Program()})
            qv::modules::RunModule(1, argv, program, console);
        qv::refresh::RunRefresh(1, argv, console);
        std::fclose(console);
        QDir::setCurrent(previous);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static QStringList Charts(const QString &pattern)
    {
        return QDir(dir_->filePath("img")).entryList(QStringList{pattern}, QDir::Files, QDir::Name);
    }
    static QImage Chart(const QString &name)
    {
        return QImage(dir_->filePath("img/" + name)).convertToFormat(QImage::Format_RGB32);
    }

    static std::unique_ptr<QTemporaryDir> dir_;
};

std::unique_ptr<QTemporaryDir> ModuleCharts::dir_;

TEST_F(ModuleCharts, EveryChartLeavesTheNoticeBandWhite)
{
    // Per-satellite charts (with and without a legend, the UDREI bars), the all-PRN status
    // chart with its colour key, the clock chart's fixed decimals, the refresh charts.
    for (const char *pattern : {"QV_UDRE_PRN*_1.bmp", "QV_UDRE_PRN*_2.bmp", "QV_MONITOR_PRN*.bmp",
                                "QV_MONITOR_ALLPRN.bmp", "QV_LTC_PRN*_1.bmp", "QV_LTC_PRN*_2.bmp",
                                "QV_MT_Refresh_*.bmp"}) {
        const QStringList charts = Charts(pattern);
        ASSERT_FALSE(charts.isEmpty()) << pattern;
        for (const QString &name : charts) {
            const QImage image = Chart(name);
            ASSERT_EQ(image.size(), QSize(875, 647)) << name.toStdString();
            for (int y = image.height() - qv::notice::kBandHeight; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu)
                        << name.toStdString() << ": ink at column " << x << ", row " << y;
        }
    }
}

TEST_F(ModuleCharts, TimeChartsDrawNothingAcrossAMissingHour)
{
    // The hour is the middle third of the data; the middle tenth of the image lies well
    // inside it, whatever the widths of the axis labels.
    const QRgb red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
    const struct {
        const char *pattern;
        std::vector<QRgb> colours; // of the series that must not cross the hour
    } cases[] = {
        {"QV_UDRE_PRN*_1.bmp", {red, blue}},
        {"QV_MONITOR_PRN*.bmp", {red}},
        {"QV_MONITOR_ALLPRN.bmp", {red, green}}, // points only: nothing to break
        {"QV_LTC_PRN*_1.bmp", {red, green, blue}},
        {"QV_LTC_PRN*_2.bmp", {red}},
        {"QV_MT_Refresh_*.bmp", {red}}, // the limit line spans the whole chart
        {"QV_MT_Refresh_FC.bmp", {red, blue}},
    };
    for (const auto &c : cases) {
        const QStringList charts = Charts(c.pattern);
        ASSERT_FALSE(charts.isEmpty()) << c.pattern;
        for (const QString &name : charts) {
            const QImage image = Chart(name);
            for (int y = 0; y < image.height(); ++y)
                for (int x = image.width() * 45 / 100; x < image.width() * 55 / 100; ++x)
                    for (QRgb colour : c.colours)
                        ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, colour)
                            << name.toStdString() << ": drawn across the hour at column " << x << ", row " << y;
        }
    }
}

TEST(ModuleChartLabels, ShortSpansOfFastCorrectionsHaveDistinctTimeLabels)
{
    const broadcast::GeoBroadcast geo(kGeo, 1);
    const broadcast::Seconds start = Hour(5);
    qv::modules::PrnMask mask;
    mask.prns = geo.MaskPrns(start);
    mask.iodp = geo.Iodp(start);
    mask.found = true;
    for (int seconds : {600, 120}) {
        qv::udre::UdreRun run;
        run.CreateTables(mask, std::size_t(seconds));
        for (broadcast::Seconds t = start; t < start + seconds; ++t)
            run.DecodeFastCorrections(geo.LineAt(t));
        int slot = 1;
        while (slot <= mask.Count() && !run.IsMonitored(mask.Prn(slot)))
            ++slot;
        ASSERT_LE(slot, mask.Count());
        qv::chart::Layout layout;
        run.PrcUdreChart("Fast corrections", slot).Render(&layout);
        const QStringList &labels = layout.bottomLabels;
        ASSERT_GE(labels.size(), 3) << seconds << " s";
        EXPECT_EQ(QSet<QString>(labels.begin(), labels.end()).size(), labels.size())
            << seconds << " s: " << labels.join(' ').toStdString();
    }
}

} // namespace
