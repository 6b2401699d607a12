// The IGP View menu: the numbered map frames, the 1-sigma GIVE images listed by the last IGP
// run (distribution over the grid points, and versus time), each stepped through with its
// slider, the 3-D ionosphere map, and the movie handed to the desktop's player.
#include "viewer/FormViewer.h"

#include "shell/DesktopOpen.h"
#include "shell/QVMainForm.h"

#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

using NameList = std::array<QString, 240>;

// A series of images with its item and slider. Image k (from 1) is the frame
// "QV_MT_IGP_<k>.bmp" or, for the 1-sigma series, entry k of the main window's list.
struct Series {
    qv::MenuItem *TFrmViewer::*item;
    TrackBar *TFrmViewer::*bar;
    int TMainFrm::*count;
    NameList TMainFrm::*names; // null for the map frames
    const char *title;
    const char *loadingTitle;
};

const Series kSeries[] = {
    {&TFrmViewer::MapofIGPs1, &TFrmViewer::TrackBar1, &TMainFrm::IGPFrameCount, nullptr,
     "IGP Monitoring Status", "IGP Monitoring Status (Loading Image... )"},
    {&TFrmViewer::N1SigmaDistributionforIGP1, &TFrmViewer::TrackBar2, &TMainFrm::SigmaCount,
     &TMainFrm::SigmaFiles, "1-Sigma GIVE Distribution for IGPs",
     "1-Sigma GIVE Distribution for IGPs (Loading Image... )"},
    {&TFrmViewer::N1SigmavsTimeforIGP1, &TFrmViewer::TrackBar3, &TMainFrm::SigmaTimeCount,
     &TMainFrm::SigmaTimeFiles, "1-Sigma GIVE vs Time for IGPs",
     "1-Sigma GIVE vs Time for IGPs (Loading Image.... )"},
};
const Series &kMaps = kSeries[0];
const Series &kSigma = kSeries[1];
const Series &kSigmaTime = kSeries[2];

// The file of image k. Only the images the last IGP run counted are shown: slots of a list
// above its count still hold names of earlier runs, and a slider can reach beyond the count
// (a count of 0 leaves its old maximum), so such a position is reported instead of showing
// a stale graph or reading past the list.
QString SeriesFile(const Series &s, int k) {
    int count = MainFrm ? MainFrm->*s.count : 0;
    if (s.names)
        count = std::min(count, int(std::tuple_size_v<NameList>) - 1);
    if (k < 1 || k > count)
        throw std::runtime_error(
            QStringLiteral("%1: the last IGP run listed %2 images, there is no image %3")
                .arg(QLatin1String(s.title))
                .arg(std::max(count, 0))
                .arg(k)
                .toStdString());
    return s.names ? (MainFrm->*s.names)[k] : QStringLiteral("QV_MT_IGP_%1.bmp").arg(k);
}

} // namespace

void TFrmViewer::BindIgpItems() {
    MapofIGPs1->OnClick = [this](QObject *sender) { MapofIGPs1Click(sender); };
    N1SigmaDistributionforIGP1->OnClick = [this](QObject *sender) {
        N1SigmaDistributionforIGP1Click(sender);
    };
    N1SigmavsTimeforIGP1->OnClick = [this](QObject *sender) { N1SigmavsTimeforIGP1Click(sender); };
    IONO3DMap1->OnClick = [this](QObject *sender) { IONO3DMap1Click(sender); };
    LaunchIGPMonitoringVideo1->OnClick = [this](QObject *sender) { LaunchIGPMonitoringVideo1Click(sender); };
    TrackBar1->OnChange = [this](QObject *sender) { TrackBar1Change(sender); };
    TrackBar2->OnChange = [this](QObject *sender) { TrackBar2Change(sender); };
    TrackBar3->OnChange = [this](QObject *sender) { TrackBar3Change(sender); };
}

void TFrmViewer::ShowIgpSlider(TrackBar *bar, int count) {
    for (TrackBar *other : {TrackBar1, TrackBar2, TrackBar3})
        other->setVisible(other == bar);
    const QSignalBlocker silent(bar);
    bar->SetMax(count);
    bar->SetLeft(0);
    bar->SetPosition(1);
    FitIgpSliders();
}

void TFrmViewer::FitIgpSliders() {
    // As wide as the picture, but never wider than the part of it in sight: the handle at
    // the last image must stay where it can be seen and dragged. A hidden window's part in
    // sight is not known yet; it is measured again when the window shows.
    int width = Img->Width();
    if (isVisible())
        width = std::min(width, Scroller->viewport()->width());
    for (TrackBar *bar : {TrackBar1, TrackBar2, TrackBar3})
        bar->SetWidth(width);
}

namespace {

// The sliders as they are, to be put back silently.
class SliderState {
public:
    explicit SliderState(TFrmViewer &v) {
        for (TrackBar *bar : {v.TrackBar1, v.TrackBar2, v.TrackBar3})
            bars_.push_back({bar, bar->isHidden(), bar->Max(), bar->Position()});
    }
    void Restore() const {
        for (const Bar &b : bars_) {
            const QSignalBlocker silent(b.bar);
            b.bar->SetMax(b.max);
            b.bar->SetPosition(b.position);
            b.bar->setHidden(b.hidden);
        }
    }

private:
    struct Bar {
        TrackBar *bar;
        bool hidden;
        int max, position;
    };
    std::vector<Bar> bars_;
};

// An item's click: the item checked, its slider set up at image 1, and image 1 shown. The
// caption says the image is loading until it is shown. A failed load leaves the graph shown
// before on show, so its caption and its slider come back with it: a slider left at this
// series would step through images that cannot be shown, or an earlier run's.
void OpenSeries(TFrmViewer &v, const Series &s) {
    (v.*s.item)->SetChecked(true);
    const QString caption = v.Caption();
    const SliderState sliders(v);
    v.SetCaption(QLatin1String(s.loadingTitle));
    try {
        v.ShowIgpSlider(v.*s.bar, MainFrm ? MainFrm->*s.count : 0);
        v.ShowGraph(SeriesFile(s, 1), QLatin1String(s.title));
    } catch (...) {
        sliders.Restore();
        v.SetCaption(caption);
        throw;
    }
}

// A slider's change: the image at its position; no mark and no slider changes.
void StepSeries(TFrmViewer &v, const Series &s) {
    v.ShowGraph(SeriesFile(s, (v.*s.bar)->Position()), QLatin1String(s.title));
}

} // namespace

std::vector<std::pair<qv::MenuItem *, QString>> TFrmViewer::IgpGraphFiles() const {
    std::vector<std::pair<qv::MenuItem *, QString>> items{
        {MapofIGPs1, QStringLiteral("QV_MT_IGP_1.bmp")},
        {IONO3DMap1, QStringLiteral("QV_MT_IGP_IONO3D.bmp")},
        {LaunchIGPMonitoringVideo1, QStringLiteral("IGP_map_movie.avi")},
    };
    // The lists keep the names of the last IGP run that listed them.
    for (const Series *s : {&kSigma, &kSigmaTime})
        items.emplace_back(this->*s->item, MainFrm ? (MainFrm->*s->names)[1] : QString());
    return items;
}

void TFrmViewer::MapofIGPs1Click(QObject *) {
    OpenSeries(*this, kMaps);
}

void TFrmViewer::N1SigmaDistributionforIGP1Click(QObject *) {
    OpenSeries(*this, kSigma);
}

void TFrmViewer::N1SigmavsTimeforIGP1Click(QObject *) {
    OpenSeries(*this, kSigmaTime);
}

void TFrmViewer::TrackBar1Change(QObject *) {
    StepSeries(*this, kMaps);
}

void TFrmViewer::TrackBar2Change(QObject *) {
    StepSeries(*this, kSigma);
}

void TFrmViewer::TrackBar3Change(QObject *) {
    StepSeries(*this, kSigmaTime);
}

void TFrmViewer::IONO3DMap1Click(QObject *) {
    IONO3DMap1->SetChecked(true);
    // The tool bar stays, an empty strip over the top of the picture.
    for (TrackBar *bar : {TrackBar1, TrackBar2, TrackBar3})
        bar->hide();
    ShowGraph(QStringLiteral("QV_MT_IGP_IONO3D.bmp"), QStringLiteral("IONO 3D map"));
}

void TFrmViewer::LaunchIGPMonitoringVideo1Click(QObject *) {
    // The desktop's player shows the movie; when there is none, a box says what to install.
    qv::OpenFileOnDesktop(
        ImageFolder(), QStringLiteral("image folder"), QStringLiteral("IGP_map_movie.avi"),
        QStringLiteral("Playing the movie needs a desktop with a video player, such as VLC or mpv."),
        QStringLiteral("task-xfce-desktop vlc"));
}
