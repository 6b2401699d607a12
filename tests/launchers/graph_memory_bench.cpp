// What the largest graph costs the program: a whole message-loss run, as the user starts
// it, whose module draws one graph of 8192 x 8192 pixels (256 MB as a picture), made once
// and then again while the viewer still shows the first run's graph. The memory the
// program holds once a run has ended, and the most it held during the run, are given in
// MB and in pictures beyond the program itself. A run that holds more than one picture
// afterwards, or more than two at its peak, is reported as an error.
#include "platform/image/Bitmap.h"
#include "platform/gui/UserInterface.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "tests/platform_gui/RecordingUserInterface.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

constexpr int kSide = 8192;
constexpr double kMB = 1024.0 * 1024.0;
constexpr double kPictureMB = double(kSide) * kSide * 4 / kMB;
// What the program may gain during a run beside its pictures (the Status lines, the fonts
// of the notice, the allocator's own bookkeeping): well below a picture, and below the
// 192 MB of a graph's file, so that neither a second picture nor a whole file held in
// memory passes unseen.
constexpr double kSlackMB = 64;

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"), -1 when it cannot be read.
double StatusMB(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// Resident memory now, once the allocator has given back what it keeps of freed memory.
double ResidentMB()
{
    malloc_trim(0);
    return StatusMB("VmRSS");
}

// Starts the peak anew from the resident memory of the moment.
bool ResetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

bool StandIn(const QString &name, const QByteArray &script)
{
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/bin/sh\n" + script) < 0)
        return false;
    f.close();
    return f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The working folder of the runs: a download that lists one file and a message-loss module
// that copies the prepared graph into img as its first graph.
class Workplace {
public:
    bool Ready() const { return ready_; }
    Workplace()
    {
        if (!work_.isValid() || !QDir::setCurrent(work_.path()) || !QDir().mkdir(QStringLiteral("img")))
            return;
        {
            QImage graph(kSide, kSide, QImage::Format_RGB32);
            graph.fill(Qt::white);
            QByteArray file;
            qv::EncodeBitmap24(graph, file);
            QFile out(QStringLiteral("module_graph.bmp"));
            if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
                return;
        }
        ready_ = StandIn(QStringLiteral("Tarsel_download"), "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n") &&
                 StandIn(QStringLiteral("QV_MT_GAP"), "cp module_graph.bmp img/QV_MT_GAP_1.bmp\n");
    }
    ~Workplace() { QDir::setCurrent(previous_); }

private:
    QString previous_ = QDir::currentPath();
    QTemporaryDir work_;
    bool ready_ = false;
};

void RunWithTheLargestGraph(benchmark::State &state)
{
    Workplace place;
    if (!place.Ready()) {
        state.SkipWithError("the working folder could not be prepared");
        return;
    }
    RecordingUserInterface ui;
    qv::ScopedUserInterface scope(ui);
    auto app = std::make_unique<qv::Application>();
    CreateForms(*app);
    MainFrm->PRNComboBox->SetItemIndex(0);
    MainFrm->Last->SetChecked(true);
    MainFrm->Nh->SetText(QStringLiteral("1"));

    const double program = ResidentMB();
    double after = 0, peak = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!ResetPeak()) {
            state.SkipWithError("the peak of resident memory cannot be reset");
            return;
        }
        state.ResumeTiming();
        MainFrm->BtnMsgGaps->click();
        state.PauseTiming();
        const QStringList lines = MainFrm->Status->Lines().Strings();
        if (!lines.contains(QStringLiteral("GRAPHICAL OUTPUT FULLY PRODUCED.")) || !ui.errors.isEmpty() ||
            FrmViewer->Img->Picture().Width() != kSide) {
            state.SkipWithError(("the run did not show its graph: " + lines.join(u'\n') + ui.errors.join(u'\n'))
                                    .toStdString()
                                    .c_str());
            return;
        }
        // The first run finds the viewer empty; the others read their graph while it shows
        // the graph of the run before.
        if (runs++ > 0)
            peak = std::max(peak, StatusMB("VmHWM"));
        after = std::max(after, ResidentMB());
        MainFrm->Status->Lines().Clear();
        state.ResumeTiming();
    }
    state.counters["program_MB"] = program;
    state.counters["after_run_MB"] = after;
    state.counters["peak_MB"] = peak;
    state.counters["pictures_after_run"] = (after - program) / kPictureMB;
    state.counters["pictures_at_peak"] = (peak - program) / kPictureMB;
    const std::string figures = " (program " + std::to_string(int(program)) + " MB, after the run " +
                                std::to_string(int(after)) + " MB, peak " + std::to_string(int(peak)) + " MB)";
    if (after > program + kPictureMB + kSlackMB)
        state.SkipWithError(("more than one picture is held after the run" + figures).c_str());
    else if (peak > program + 2 * kPictureMB + kSlackMB)
        state.SkipWithError(("more than two pictures are held while the run reads its graph" + figures).c_str());
}
// The first run and two more, each of whose reads its graph while the one before is shown.
BENCHMARK(RunWithTheLargestGraph)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
