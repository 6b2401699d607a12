// The IGP View menu: the map frames and the two 1-sigma GIVE series with their sliders, read
// from what the last IGP run stored in the main window; the 3-D map; the movie.
#include "ViewerFixture.h"

#include <set>

namespace {

using Names = std::set<QString>;

// Looks one level deep only, at the direct items of the IGP menu reached through FrmViewer, and
// returns the names of those checked.
Names CheckedIgpItems() {
    Names names;
    for (int i = 0; i < FrmViewer->MnuViews_IGP->Count(); ++i) {
        const qv::MenuItem *item = FrmViewer->MnuViews_IGP->Items(i);
        if (item->Checked())
            names.insert(item->Name());
    }
    return names;
}

// One series: its item, its slider, its titles, and how a test stores its images.
struct SeriesCase {
    // The label printed with a failing expectation.
    const char *name;
    // Member pointer to the menu item that opens the series, applied to viewer with ->*.
    qv::MenuItem *TFrmViewer::*item;
    // Member pointer to the slider that belongs to the series; the tests expect it alone shown
    // after the item's click.
    TrackBar *TFrmViewer::*bar;
    // The caption expected once an image of the series is on show.
    const char *title;
    const char *loadingTitle;
    // The file of image k as the run names it.
    QString (*file)(int k);
    // Records count images as the run does.
    void (*store)(TMainFrm &main, int count);
};

// The 1-sigma distribution name for image k. k = 1 gives "QV_MT_1-sigma_IGP -179 -5.bmp" and k = 2
// gives "QV_MT_1-sigma_IGP -178 45.bmp", since odd k takes -5 and even k takes 45.
QString SigmaName(int k) {
    return QStringLiteral("QV_MT_1-sigma_IGP %1 %2.bmp").arg(-180 + k).arg(k % 2 ? -5 : 45);
}
// The versus-time name for image k. k = 3 gives "QV_MT_1-sigma_IGP_TIME -7 3.bmp".
QString SigmaTimeName(int k) {
    return QStringLiteral("QV_MT_1-sigma_IGP_TIME %1 %2.bmp").arg(k - 10).arg(k);
}

// Tests pick entries by index: 0 is the map frames, 1 the distribution, 2 versus time. The map
// frames store only a count, because their names follow from k alone.
const SeriesCase kSeries[] = {
    {"map frames", &TFrmViewer::MapofIGPs1, &TFrmViewer::TrackBar1, "IGP Monitoring Status",
     "IGP Monitoring Status (Loading Image... )",
     [](int k) { return QStringLiteral("QV_MT_IGP_%1.bmp").arg(k); },
     [](TMainFrm &main, int count) { main.IGPFrameCount = count; }},
    {"1-sigma distribution", &TFrmViewer::N1SigmaDistributionforIGP1, &TFrmViewer::TrackBar2,
     "1-Sigma GIVE Distribution for IGPs", "1-Sigma GIVE Distribution for IGPs (Loading Image... )",
     SigmaName,
     [](TMainFrm &main, int count) {
         // The count is stored as given, while names go into entries 1 to 239 at most. A count of
         // 300 fills 1 to 239 and leaves SigmaCount at 300. A lower count leaves entries above it
         // as an earlier store wrote them.
         main.SigmaCount = count;
         for (int k = 1; k <= count && k < 240; ++k)
             main.SigmaFiles[k] = SigmaName(k);
     }},
    {"1-sigma versus time", &TFrmViewer::N1SigmavsTimeforIGP1, &TFrmViewer::TrackBar3,
     "1-Sigma GIVE vs Time for IGPs", "1-Sigma GIVE vs Time for IGPs (Loading Image.... )", SigmaTimeName,
     [](TMainFrm &main, int count) {
         // The same cap as the distribution: names are written only for k below 240, and the count
         // is kept uncapped.
         main.SigmaTimeCount = count;
         for (int k = 1; k <= count && k < 240; ++k)
             main.SigmaTimeFiles[k] = SigmaTimeName(k);
     }},
};

class IgpSeriesTest : public ViewerFixture {
  protected:
    // The base set-up runs first so the viewer exists before its IGP menu, tool bar and picture
    // size are set.
    void SetUp() override {
        ViewerFixture::SetUp();
        // As the IGP run leaves the viewer: its menu and tool bar shown, the items enabled.
        viewer->MnuViews_IGP->SetVisible(true);
        viewer->ToolBar1->show();
        viewer->Img->resize(1024, 768);
        for (qv::MenuItem *item :
             {viewer->MapofIGPs1, viewer->LaunchIGPMonitoringVideo1, viewer->N1SigmaDistributionforIGP1,
              viewer->N1SigmavsTimeforIGP1, viewer->IONO3DMap1})
            item->SetEnabled(true);
    }
    // Images 1 to count, image k being 100 + k pixels wide.
    static void WriteImages(const SeriesCase &s, int count) {
        // Image k is 100 + k pixels wide, so Shown() minus 100 gives the index on show, e.g. 112
        // for image 12.
        for (int k = 1; k <= count; ++k)
            WriteGraph(s.file(k), 100 + k, 30);
    }
    int Shown() const { return viewer->Img->Picture().Width(); }
    // Every slider shown, at 5 of 1 to 10, as an earlier use may leave them.
    void MoveSlidersAway() {
        // Puts all three sliders in one known state, shown at 5 of 10, so a test can tell which of
        // them a click hid, reset or left alone.
        for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3}) {
            bar->SetMax(10);
            bar->SetPosition(5);
            bar->show();
        }
        // Errors are cleared so a test counts only the boxes of its own clicks.
        ui_.errors.clear();
    }
};

TEST_F(IgpSeriesTest, ItemShowsItsSliderAloneAtTheFirstImageAndTheSliderStepsThroughTheSeries) {
    for (const SeriesCase &s : kSeries) {
        // Twelve images are listed and written, so the slider's maximum must come out as 12.
        s.store(*main, 12);
        ASSERT_NO_FATAL_FAILURE(WriteImages(s, 12));
        MoveSlidersAway();
        // The picture box is 770 wide, so the slider must start at 0 and span 770.
        viewer->Img->resize(770, 530); // fitted: the slider spans the picture

        (viewer->*s.item)->Click();
        TrackBar *bar = viewer->*s.bar;
        EXPECT_EQ(CheckedIgpItems(), Names{(viewer->*s.item)->Name()}) << s.name;
        // Exactly one slider is shown, the series' own; the other two are hidden even though
        // MoveSlidersAway showed them.
        for (TrackBar *other : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
            EXPECT_EQ(other->isHidden(), other != bar) << s.name;
        EXPECT_FALSE(viewer->ToolBar1->isHidden());
        EXPECT_EQ(bar->Min(), 1);
        EXPECT_EQ(bar->Max(), 12) << s.name;
        // The click starts at image 1, which Shown() confirms as 101 pixels wide.
        EXPECT_EQ(bar->Position(), 1) << s.name;
        EXPECT_EQ(bar->Left(), 0) << s.name;
        EXPECT_EQ(bar->Width(), 770) << s.name;
        EXPECT_EQ(Shown(), 101) << s.name;
        EXPECT_EQ(viewer->Caption(), QLatin1String(s.title)) << s.name;

        // Moving the slider shows image k and changes neither marks nor sliders.
        for (int k : {7, 12, 2}) {
            viewer->SetCaption(QStringLiteral("other"));
            bar->SetPosition(k);
            EXPECT_EQ(Shown(), 100 + k) << s.name << " at " << k;
            EXPECT_EQ(viewer->Caption(), QLatin1String(s.title)) << s.name;
        }
        EXPECT_EQ(CheckedIgpItems(), Names{(viewer->*s.item)->Name()}) << s.name;
        EXPECT_EQ(bar->Max(), 12);
        EXPECT_EQ(bar->Width(), 770);
        EXPECT_TRUE(ui_.errors.isEmpty()) << s.name << ": " << ui_.errors.join(u'\n').toStdString();
    }
}

TEST_F(IgpSeriesTest, MissingFirstImageIsReportedOnceAndLeavesTheGraphOnShowWithItsCaptionAndSliders) {
    // A 333-wide picture captioned "before" is put on show; no failing click may replace it.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("shown.bmp", 333, 30));
    viewer->ShowGraph("shown.bmp", "before");
    for (const SeriesCase &s : kSeries) {
        // Three names are listed but no file is written, so image 1 of each series is missing.
        s.store(*main, 3); // listed, but the files are gone
        MoveSlidersAway();
        (viewer->*s.item)->Click();
        // The slider's set-up loads nothing of its own: one box for one click.
        ASSERT_EQ(ui_.errors.size(), 1) << s.name;
        EXPECT_TRUE(ui_.errors.first().contains(s.file(1))) << ui_.errors.first().toStdString();
        EXPECT_EQ(viewer->Caption(), "before") << s.name;
        EXPECT_EQ(Shown(), 333) << s.name;
        EXPECT_EQ(CheckedIgpItems(), Names{(viewer->*s.item)->Name()}) << s.name;
        // All three sliders keep the state MoveSlidersAway gave them, shown at 5 of 10, so a
        // failed first image sets up no slider.
        for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3}) {
            EXPECT_FALSE(bar->isHidden()) << s.name;
            EXPECT_EQ(bar->Max(), 10) << s.name;
            EXPECT_EQ(bar->Position(), 5) << s.name;
        }
    }
}

// A run that opened on the 3-D map found no map frames and no versus-time images; the items
// stay enabled from an earlier run whose sliders reached further.
TEST_F(IgpSeriesTest, SeriesTheRunDidNotListGiveTheBoxAndKeepTheMapOnShowWithoutSliders) {
    // The 3-D map, 99 wide, is the picture each failing series click must leave on show.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_IGP_IONO3D.bmp", 99, 30));
    // Sliders 1 and 3 reach 12 at position 7, as an earlier run could leave them, while their
    // counts below are 0.
    for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar3}) {
        bar->SetMax(12);
        bar->SetPosition(7);
    }
    main->IGPFrameCount = 0;
    main->SigmaTimeCount = 0;
    viewer->IONO3DMap1->Click();
    // Only the map frames and versus-time series are tried, the two whose counts are 0.
    for (const SeriesCase *s : {&kSeries[0], &kSeries[2]}) {
        ui_.errors.clear();
        (viewer->*s->item)->Click();
        ASSERT_EQ(ui_.errors.size(), 1) << s->name;
        EXPECT_TRUE(ui_.errors.first().contains("no image 1")) << ui_.errors.first().toStdString();
        EXPECT_EQ(viewer->Caption(), "IONO 3D map") << s->name;
        EXPECT_EQ(Shown(), 99) << s->name;
        // All three sliders stay hidden, including those with a stale maximum of 12.
        for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
            EXPECT_TRUE(bar->isHidden()) << s->name;
        EXPECT_FALSE(viewer->ToolBar1->isHidden());
    }
}

// An unfitted map is 1024 pixels wide in a window of 800: the handle at the last image must be
// in sight and within reach.
TEST_F(IgpSeriesTest, SliderEndsWithinThePartOfThePictureInSight) {
    // Twelve map frames, so the last is 112 wide.
    const SeriesCase &maps = kSeries[0];
    maps.store(*main, 12);
    ASSERT_NO_FATAL_FAILURE(WriteImages(maps, 12));
    const struct {
        const char *name;
        bool setUpWhileHidden;
        int windowWidth;
    } cases[] = {
        {"set up in an open window", false, 800},
        {"set up before the window opens", true, 800},
        {"window made narrower", false, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a hidden 800 by 600 window and a 1024 by 768 picture, so cases do
        // not inherit the previous one's layout.
        viewer->hide();
        viewer->SetWindowSize(800, 600);
        viewer->Img->resize(1024, 768);
        // When the window is opened first, the slider is set up in a laid-out window; otherwise
        // the click happens while it is hidden and the window opens afterwards.
        if (!c.setUpWhileHidden) {
            viewer->show();
            Settle();
        }
        viewer->MapofIGPs1->Click();
        viewer->show();
        Settle();
        // The third case narrows the window to 600 after set-up, so the slider must follow the new
        // width.
        viewer->SetWindowSize(c.windowWidth, 600);
        Settle();
        TrackBar *bar = viewer->TrackBar1;
        bar->SetPosition(12);
        ASSERT_EQ(Shown(), 112);
        const QWidget *view = viewer->Scroller->viewport();
        // The viewport must be narrower than the picture, or matching its edges would not show
        // that the slider was kept within sight.
        ASSERT_LT(view->width(), 1024);
        const QRect inSight(view->mapTo(viewer, QPoint(0, 0)), view->size());
        const QRect slider(bar->mapTo(viewer, QPoint(0, 0)), bar->size());
        // Both edges are compared in viewer coordinates, so the slider must begin and end with the
        // visible part, not with the 1024-pixel picture.
        EXPECT_EQ(slider.left(), inSight.left());
        EXPECT_EQ(slider.right(), inSight.right());
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join(u'\n').toStdString();
    }
}

TEST_F(IgpSeriesTest, PositionBeyondTheRunsCountIsReportedInsteadOfShowingAnEarlierRunsImage) {
    const SeriesCase &dist = kSeries[1];
    const SeriesCase &time = kSeries[2];
    // An earlier run listed five images of each 1-sigma series; they are still on disk.
    dist.store(*main, 5);
    time.store(*main, 5);
    ASSERT_NO_FATAL_FAILURE(WriteImages(dist, 5));
    ASSERT_NO_FATAL_FAILURE(WriteImages(time, 5));
    viewer->N1SigmaDistributionforIGP1->Click();
    viewer->N1SigmavsTimeforIGP1->Click();
    ASSERT_TRUE(ui_.errors.isEmpty());
    ASSERT_EQ(Shown(), 101);

    // This run found distribution images but none versus time: its list keeps the old names.
    dist.store(*main, 2);
    main->SigmaTimeCount = 0;
    // With a count of 0 the click reports "no image 1" yet keeps the series caption.
    viewer->N1SigmavsTimeforIGP1->Click();
    ASSERT_EQ(ui_.errors.size(), 1);
    EXPECT_TRUE(ui_.errors.last().contains("no image 1")) << ui_.errors.last().toStdString();
    EXPECT_EQ(viewer->Caption(), "1-Sigma GIVE vs Time for IGPs");
    EXPECT_EQ(viewer->TrackBar3->Max(), 5); // a count of 0 is not applied
    // Position 4 of the slider left at 5 must be refused, adding a second box, even though the
    // earlier run's file is still on disk; the picture stays 101.
    viewer->TrackBar3->SetPosition(4);
    EXPECT_EQ(ui_.errors.size(), 2);
    EXPECT_EQ(Shown(), 101);

    // A slider set up before the count went down reaches beyond it.
    viewer->TrackBar2->SetMax(5);
    viewer->TrackBar2->SetPosition(2);
    EXPECT_EQ(Shown(), 102);
    viewer->TrackBar2->SetPosition(4);
    EXPECT_EQ(ui_.errors.size(), 3);
    EXPECT_EQ(Shown(), 102);
}

TEST_F(IgpSeriesTest, CountAboveTheListsSizeNeverReadsPastTheList) {
    const SeriesCase &dist = kSeries[1];
    // A count of 300 is stored, but names reach only entry 239, and only images 1 and 239 are
    // written.
    dist.store(*main, 300);
    ASSERT_NO_FATAL_FAILURE(WriteGraph(SigmaName(239), 239, 30));
    ASSERT_NO_FATAL_FAILURE(WriteGraph(SigmaName(1), 101, 30));
    viewer->N1SigmaDistributionforIGP1->Click();
    ASSERT_TRUE(ui_.errors.isEmpty());
    viewer->TrackBar2->SetPosition(239);
    EXPECT_EQ(Shown(), 239);
    // Positions 240 and 300 lie past the listed names: each gives one "no image k" box and leaves
    // the 239-wide image on show.
    for (int k : {240, 300}) {
        ui_.errors.clear();
        viewer->TrackBar2->SetPosition(k);
        EXPECT_EQ(Shown(), 239) << k;
        ASSERT_EQ(ui_.errors.size(), 1) << k;
        EXPECT_TRUE(ui_.errors.first().contains(QStringLiteral("no image %1").arg(k)))
            << ui_.errors.first().toStdString();
    }
}

TEST_F(IgpSeriesTest, IonoMapHidesTheSlidersKeepsTheToolBarAndTheSeriesStartAgainAtOne) {
    const SeriesCase &dist = kSeries[1];
    // Six images, with the slider at 5 showing the 105-wide one before the 3-D map is clicked.
    dist.store(*main, 6);
    ASSERT_NO_FATAL_FAILURE(WriteImages(dist, 6));
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_IGP_IONO3D.bmp", 99, 30));
    viewer->N1SigmaDistributionforIGP1->Click();
    viewer->TrackBar2->SetPosition(5);
    ASSERT_EQ(Shown(), 105);

    // The 3-D map hides every slider but keeps the tool bar, and moves the only mark to
    // IONO3DMap1.
    viewer->IONO3DMap1->Click();
    EXPECT_EQ(Shown(), 99);
    EXPECT_EQ(viewer->Caption(), "IONO 3D map");
    EXPECT_EQ(CheckedIgpItems(), Names{"IONO3DMap1"});
    for (TrackBar *bar : {viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3})
        EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(viewer->ToolBar1->isHidden());

    // Returning to the series resets its slider to 1 rather than the earlier 5, and shows the
    // 101-wide first image.
    viewer->N1SigmaDistributionforIGP1->Click();
    EXPECT_EQ(viewer->TrackBar2->Position(), 1);
    EXPECT_EQ(Shown(), 101);
    EXPECT_EQ(CheckedIgpItems(), Names{"N1SigmaDistributionforIGP1"});
    EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join(u'\n').toStdString();

    // A missing 3-D map is reported, with the mark moved.
    QFile::remove("img/QV_MT_IGP_IONO3D.bmp");
    // With the map removed, the click gives one box, the mark still moves, and image 1 stays on
    // show.
    viewer->IONO3DMap1->Click();
    EXPECT_EQ(ui_.errors.size(), 1);
    EXPECT_EQ(Shown(), 101);
    EXPECT_EQ(CheckedIgpItems(), Names{"IONO3DMap1"});
}

TEST_F(IgpSeriesTest, VideoIsHandedToTheDesktopsOpenActionAndChangesNothingElse) {
    const SeriesCase &maps = kSeries[0];
    // Three frames with the slider at 3, so the 103-wide image is the state the video click must
    // leave untouched.
    maps.store(*main, 3);
    ASSERT_NO_FATAL_FAILURE(WriteImages(maps, 3));
    viewer->MapofIGPs1->Click();
    viewer->TrackBar1->SetPosition(3);

    // The fixture records the path handed to the open action; it is absolute, under the current
    // directory's img folder.
    viewer->LaunchIGPMonitoringVideo1->Click();
    EXPECT_EQ(ui_.opened, QStringList{QDir::currentPath() + "/img/IGP_map_movie.avi"});
    EXPECT_EQ(Shown(), 103);
    EXPECT_EQ(viewer->Caption(), "IGP Monitoring Status");
    EXPECT_EQ(CheckedIgpItems(), Names{"MapofIGPs1"});
    EXPECT_EQ(viewer->TrackBar1->Position(), 3);
    EXPECT_FALSE(viewer->TrackBar1->isHidden());
    EXPECT_TRUE(ui_.errors.isEmpty());
    EXPECT_TRUE(ui_.messages.isEmpty());
}

TEST_F(IgpSeriesTest, AVideoTheDesktopCannotPlayIsNamedInABoxWithAPlayerToInstall) {
    // The fixture's open action reports failure, so each click ends in a message box instead of a
    // player.
    ui_.openFails = true;
    const QString folder = QDir::currentPath() + "/img";
    const struct {
        bool movieThere;
        QString box;
    } cases[] = {
        {true, "\"IGP_map_movie.avi\" could not be opened.\n\n"
               "Playing the movie needs a desktop with a video player, such as VLC or mpv. On Debian 12, for "
               "example:\n\n    sudo apt-get install task-xfce-desktop vlc"},
        {false,
         "\"IGP_map_movie.avi\" could not be opened.\n\nThe image folder " + folder + " has no such file."},
    };
    // The order of cases matters: the first creates an empty movie file, and the second's remove
    // must find it.
    for (const auto &c : cases) {
        if (c.movieThere) {
            QFile movie("img/IGP_map_movie.avi");
            ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QFile::remove("img/IGP_map_movie.avi"));
        }
        ui_.messages.clear();
        viewer->LaunchIGPMonitoringVideo1->Click();
        // The open is attempted even when the file is absent; only the box's text tells the two
        // cases apart.
        EXPECT_EQ(ui_.opened.last(), folder + "/IGP_map_movie.avi");
        EXPECT_EQ(ui_.messages, QStringList{c.box});
        EXPECT_TRUE(ui_.errors.isEmpty());
    }
}

} // namespace
