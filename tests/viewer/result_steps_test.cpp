// The result steps of a run: resetting the viewer, deleting, converting and stamping
// images, showing the first graph, clearing old results; and the small work windows.
#include "ViewerFixture.h"

#include "platform/image/GraphNotice.h"
#include "shell/ResultSteps.h"

#include "platform/core/FileNames.h"

#include <QFile>
#include <QSettings>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <iostream>
#include <sys/stat.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("x");
}

// The rows holding pixels that are not white, and whether all of them are pure blue at x >= 30.
struct Ink {
    int first = -1, last = -1;
    bool pureBlue = true, leftOf30 = false;
};
Ink FindInk(const QImage &image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFFFFFF)
                continue;
            if (ink.first < 0)
                ink.first = y;
            ink.last = y;
            ink.pureBlue = ink.pureBlue && p == 0x0000FF;
            ink.leftOf30 = ink.leftOf30 || x < 30;
        }
    return ink;
}

using ResultStepsTest = ViewerFixture;

TEST_F(ResultStepsTest, HideViewerMenusHidesFileTheFirstSixViewMenusAndTheSliders)
{
    for (const auto &view : viewer->ViewMenus())
        view.menu->SetVisible(true);
    viewer->File1->SetVisible(true);
    viewer->ToolBar1->show();
    viewer->TrackBar1->show();
    viewer->FittoWindowXPL->SetChecked(true);

    main->HideViewerMenus();

    EXPECT_FALSE(viewer->File1->Visible());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(viewer->ViewMenus()[i].menu->Visible(), i >= 6) << i;
    EXPECT_TRUE(viewer->FittoWindowXPL->Checked());
    EXPECT_TRUE(viewer->ToolBar1->isHidden());
    EXPECT_TRUE(viewer->TrackBar1->isHidden());
}

// Whether the File menu, the sixteen View menus, the tool bar and its three sliders are
// shown, as "F/VVVVVVVVVVVVVVVV/TSSS".
QString MenusShown(const TFrmViewer &v)
{
    QString s = v.File1->Visible() ? "1/" : "0/";
    for (const auto &view : v.ViewMenus())
        s += view.menu->Visible() ? "1" : "0";
    s += "/";
    const QWidget *controls[] = {v.ToolBar1, v.TrackBar1, v.TrackBar2, v.TrackBar3};
    for (const QWidget *control : controls)
        s += control->isHidden() ? "0" : "1";
    return s;
}

TEST_F(ResultStepsTest, RestoreViewerMenusGivesBackWhatHideViewerMenusHidUntilTheViewerIsReset)
{
    const struct {
        const char *name;
        const char *shown; // as MenusShown
    } cases[] = {
        {"before any run", "0/0000000000000010/0000"},
        {"after a UDRE run", "1/0000100000000000/0000"},
        {"after an IGP map run", "1/0001000000000000/1100"},
        {"after a distribution run, earlier menus left shown", "1/1000000010000001/0010"},
        {"a stopped run left the later menus", "0/0000001001100000/0001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = QString::fromLatin1(c.shown);
        viewer->File1->SetVisible(shown[0] == u'1');
        for (int i = 0; i < 16; ++i)
            viewer->ViewMenus()[i].menu->SetVisible(shown[2 + i] == u'1');
        QWidget *controls[] = {viewer->ToolBar1, viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3};
        for (int i = 0; i < 4; ++i)
            controls[i]->setVisible(shown[19 + i] == u'1');
        ASSERT_EQ(MenusShown(*viewer), shown);
        viewer->FittoWindowUDRE->SetChecked(true);

        main->HideViewerMenus();
        main->RestoreViewerMenus();
        EXPECT_EQ(MenusShown(*viewer), shown);
        EXPECT_TRUE(viewer->FittoWindowUDRE->Checked());

        // Once the run has reached its results, nothing is given back.
        main->HideViewerMenus();
        main->MakeMenuInvisible();
        const QString reset = MenusShown(*viewer);
        EXPECT_EQ(reset, "1/0000000000000000/0000");
        main->RestoreViewerMenus();
        EXPECT_EQ(MenusShown(*viewer), reset);
    }
}

TEST_F(ResultStepsTest, MakeMenuInvisibleResetsAFittedScrolledResizedViewer)
{
    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_LTC_PRN001_1.bmp", 2000, 1500));
    viewer->MnuViews_LTC->SetVisible(true);
    viewer->MnuViews_XPL->SetVisible(true);
    viewer->PrnItem(1, 4)->Click();
    viewer->Img->resize(2000, 1500);
    viewer->HorzScrollBar.SetRange(2000);
    viewer->VertScrollBar.SetRange(1500);
    viewer->show();
    viewer->SetWindowSize(1000, 700);
    Settle();
    viewer->HorzScrollBar.SetPosition(300);
    viewer->VertScrollBar.SetPosition(200);
    ASSERT_EQ(viewer->HorzScrollBar.Position(), 300);
    ASSERT_EQ(viewer->VertScrollBar.Position(), 200);
    viewer->FittoWindowUDRE->SetChecked(true);
    viewer->FittoWindowLTC->SetChecked(true);
    viewer->Img->SetStretch(true); // as the ticked toggle left it
    viewer->ToolBar1->show();
    viewer->TrackBar2->show();
    const QString caption = viewer->Caption();

    main->MakeMenuInvisible();
    Settle();

    EXPECT_TRUE(viewer->File1->Visible());
    for (const auto &view : viewer->ViewMenus()) {
        EXPECT_FALSE(view.menu->Visible()) << view.menu->Name().toStdString();
        EXPECT_FALSE(view.fit->Checked()) << view.fit->Name().toStdString();
    }
    EXPECT_FALSE(viewer->Img->Stretch());
    EXPECT_EQ(viewer->HorzScrollBar.Position(), 0);
    EXPECT_EQ(viewer->VertScrollBar.Position(), 0);
    EXPECT_TRUE(viewer->ToolBar1->isHidden());
    EXPECT_TRUE(viewer->TrackBar2->isHidden());
    EXPECT_EQ(viewer->WindowWidth(), 800);
    EXPECT_EQ(viewer->WindowHeight(), 600);
    EXPECT_EQ(viewer->windowState(), Qt::WindowNoState);
    EXPECT_TRUE(viewer->isVisible());
    // What the step leaves alone: caption, picture and its box, scroll ranges, items.
    EXPECT_EQ(viewer->Caption(), caption);
    EXPECT_EQ(viewer->Img->Picture().Width(), 2000);
    EXPECT_EQ(viewer->Img->size(), QSize(2000, 1500));
    EXPECT_EQ(viewer->HorzScrollBar.Range(), 2000);
    EXPECT_TRUE(viewer->PrnItem(1, 4)->Checked());

    // A hidden viewer stays hidden.
    viewer->hide();
    main->MakeMenuInvisible();
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(ResultStepsTest, DeletionHidesTheItemsOfItsGraphsAtOnceAndASubmenuLeftEmpty)
{
    const QStringList graphs{"QV_TIMEOUT_PRN002.png.bmp", "QV_TIMEOUT_PRN120.png.bmp",
                             "QV_SI_Stanford_Horizontal.png.bmp", "QV_SI_Stanford_Vertical.png.bmp",
                             "QV_MT_GAP_1.bmp", "QV_MT_GAP_2.bmp"};
    const struct {
        const char *name;
        const char *pattern; // deleted by DeleteImages, else file by DeleteImageFile
        const char *file;
        QStringList hidden, offered;
    } cases[] = {
        {"one satellite's graph", "QV_TIMEOUT_PRN002*", nullptr, {"N00211"}, {"N12011", "TimeoutforPRN1"}},
        {"every satellite's graph", "QV_TIMEOUT_*.png.bmp", nullptr,
         {"N00211", "N12011", "TimeoutforPRN1"}, {}},
        {"a group of fixed items", "QV_SI_Stanford_*", nullptr,
         {"HorizontalStanford1", "VerticalStanford1", "StanfordDiagram1"},
         {"SafetyIndex1", "HorizontalSafetyIndex1"}},
        {"one graph by name", nullptr, "QV_MT_GAP_1.bmp", {"FullGraph1"}, {"Zoomon06secs1", "N00211"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A timeout run's results on show, with the safety-index and gap graphs of earlier runs.
        for (const QString &graph : graphs)
            ASSERT_NO_FATAL_FAILURE(WriteGraph(graph));
        main->MakeMenuInvisible();
        viewer->MnuViews_TIMEOUT->SetVisible(true);
        viewer->PrnItem(2, 11)->SetVisible(true);
        viewer->PrnItem(120, 11)->SetVisible(true);
        viewer->PrnItem(2, 11)->Click();
        const QString caption = viewer->Caption();
        ASSERT_TRUE(viewer->HorzScrollBar.Visible());

        // The run deletes its old graphs and works on: the items are gone, the picture stays.
        main->HideViewerMenus();
        if (c.pattern)
            main->DeleteImages(c.pattern);
        else
            main->DeleteImageFile(c.file);
        for (const QString &name : c.hidden)
            EXPECT_FALSE(Item(name.toLatin1())->Visible()) << name.toStdString();
        for (const QString &name : c.offered)
            EXPECT_TRUE(Item(name.toLatin1())->Visible()) << name.toStdString();
        EXPECT_FALSE(viewer->Img->Picture().Empty());
        EXPECT_EQ(viewer->Caption(), caption);

        // It stops: a deleted graph on show goes, and its scroll bars with it.
        main->RestoreViewerMenus();
        const bool shownDeleted = !QFile::exists("img/QV_TIMEOUT_PRN002.png.bmp");
        EXPECT_EQ(viewer->Img->Picture().Empty(), shownDeleted);
        EXPECT_EQ(viewer->HorzScrollBar.Visible(), !shownDeleted);
        EXPECT_EQ(viewer->VertScrollBar.Visible(), !shownDeleted);
        const QString stopped = "No graph: img/QV_TIMEOUT_PRN002.png.bmp was deleted by a run that stopped";
        EXPECT_EQ(viewer->Caption(), shownDeleted ? stopped : caption);
        for (const QString &name : c.hidden)
            EXPECT_FALSE(Item(name.toLatin1())->Visible()) << name.toStdString();

        // The next run that reaches its results offers the submenus and fixed items again.
        main->MakeMenuInvisible();
        for (const char *name : {"TimeoutforPRN1", "StanfordDiagram1", "HorizontalStanford1", "FullGraph1"})
            EXPECT_TRUE(Item(name)->Visible()) << name;
    }
}

TEST_F(ResultStepsTest, StampNoticeWritesBlueTextAtTheGraphBoxBottom)
{
    const struct {
        const char *name;
        QSize graph;
        int imgHeight;
        int top; // first row of the text, -1 for none visible
    } cases[] = {
        {"graph as large as the box", {875, 647}, 647, 622},
        {"graph larger than the box", {1024, 768}, 647, 622},
        {"graph smaller than the box", {875, 647}, 768, -1},
    };
    for (const auto &c : cases) {
        ASSERT_NO_FATAL_FAILURE(WriteGraph("g.bmp", c.graph.width(), c.graph.height()));
        const qint64 size = QFileInfo("img/g.bmp").size();
        viewer->Img->resize(875, c.imgHeight);
        main->StampNotice("g.bmp");
        const QImage stamped("img/g.bmp", "BMP");
        ASSERT_FALSE(stamped.isNull()) << c.name;
        EXPECT_EQ(stamped.size(), c.graph) << c.name;
        EXPECT_EQ(QFileInfo("img/g.bmp").size(), size) << c.name;
        const Ink ink = FindInk(stamped);
        if (c.top < 0) {
            EXPECT_EQ(ink.first, -1) << c.name;
            continue;
        }
        // 16 pixels (12 points) of text: ink within the line below the top edge.
        EXPECT_GE(ink.first, c.top) << c.name;
        EXPECT_LE(ink.first, c.top + 8) << c.name;
        EXPECT_LT(ink.last, c.top + 22) << c.name;
        EXPECT_TRUE(ink.pureBlue) << c.name;
        EXPECT_FALSE(ink.leftOf30) << c.name;
        // The whole line lies in the band that the modules' charts keep white.
        EXPECT_GE(ink.first, c.imgHeight - qv::notice::kBandHeight) << c.name;
        EXPECT_LT(ink.last, c.imgHeight) << c.name;
    }
    EXPECT_EQ(StatusLines(), QStringList{});
}

TEST_F(ResultStepsTest, StampNoticeDrawsTheSameWhateverTheFileFormat)
{
    viewer->Img->resize(875, 647);
    QImage white(875, 647, QImage::Format_RGB32);
    white.fill(Qt::white);
    // A file stating 300 dpi, and an 8-bit indexed one.
    QImage dense = white;
    dense.setDotsPerMeterX(11811);
    dense.setDotsPerMeterY(11811);
    ASSERT_TRUE(white.save("img/plain.bmp", "BMP"));
    ASSERT_TRUE(dense.save("img/dense.bmp", "BMP"));
    ASSERT_TRUE(white.convertToFormat(QImage::Format_Indexed8).save("img/indexed.bmp", "BMP"));
    for (const char *name : {"plain.bmp", "dense.bmp", "indexed.bmp"})
        main->StampNotice(name);
    const QImage plain = QImage("img/plain.bmp").convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(FindInk(plain).first, -1);
    EXPECT_EQ(QImage("img/dense.bmp").convertToFormat(QImage::Format_RGB32), plain);
    EXPECT_EQ(QImage("img/indexed.bmp").convertToFormat(QImage::Format_RGB32), plain);
}

TEST_F(ResultStepsTest, StampNoticeLeavesAGraphItCannotStampAsItWasAndNamesIt)
{
    viewer->Img->resize(875, 647);
    // Missing: nothing is created, nothing reported.
    main->StampNotice("missing.bmp");
    EXPECT_FALSE(QFile::exists("img/missing.bmp"));
    // Not a bitmap: the failure names the graph, for the run to report.
    Touch("img/text.bmp");
    try {
        main->StampNotice("text.bmp");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString(e.what()).startsWith("cannot stamp the notice onto img/text.bmp: ")) << e.what();
    }
    EXPECT_EQ(ReadAll("img/text.bmp"), "x");
    // Cut short (a module killed while writing it): read as it is, the missing rows would be
    // made up and saved as a whole graph.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("cut.bmp", 100, 40));
    QFile cut("img/cut.bmp");
    ASSERT_TRUE(cut.resize(2000));
    try {
        main->StampNotice("cut.bmp");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString(e.what()).startsWith("cannot stamp the notice onto img/cut.bmp: ")) << e.what();
        EXPECT_TRUE(QString(e.what()).endsWith("cut.bmp\" is cut short: it has 2000 of its 12054 bytes")) << e.what();
    }
    EXPECT_EQ(QFileInfo("img/cut.bmp").size(), 2000);
    QFile::remove("img/cut.bmp");
    // Cannot be written whole (the disk fills up): the old graph stays, no stray file.
    ASSERT_NO_FATAL_FAILURE(WriteGraph("full.bmp"));
    const QByteArray before = ReadAll("img/full.bmp");
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limit = old;
        limit.rlim_cur = 10000;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_THROW(main->StampNotice("full.bmp"), std::runtime_error);
        setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_EQ(ReadAll("img/full.bmp"), before);
    EXPECT_EQ(QDir("img").entryList(QDir::Files | QDir::Hidden), (QStringList{"full.bmp", "text.bmp"}));
    EXPECT_EQ(StatusLines(), QStringList{});
    EXPECT_TRUE(ui_.errors.isEmpty());
}

// The stamp reads the graph into the work image and lets go of it once it is written, or
// could not be: the viewer's picture stays the only one held, and is left as it was.
TEST_F(ResultStepsTest, StampNoticeKeepsNoCopyOfTheGraph)
{
    viewer->Img->resize(875, 647);
    ASSERT_NO_FATAL_FAILURE(WriteGraph("shown.bmp", 40, 30, Qt::green));
    viewer->ShowGraph("shown.bmp", "Shown");
    const QImage shown = viewer->Img->Picture().Image();
    const struct {
        const char *name;
        std::function<void()> write;
        bool stamped;
    } cases[] = {
        {"stamped", [] { WriteGraph("g.bmp"); }, true},
        {"cut short", [] {
             WriteGraph("g.bmp");
             QFile("img/g.bmp").resize(2000);
         }, false},
        {"stamped over the graph on show", [] { WriteGraph("g.bmp", 40, 30, Qt::green); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.write());
        if (c.stamped)
            EXPECT_NO_THROW(main->StampNotice("g.bmp"));
        else
            EXPECT_THROW(main->StampNotice("g.bmp"), std::runtime_error);
        EXPECT_TRUE(AddCopyright->TempImage->Picture().Empty());
        EXPECT_TRUE(AddCopyright->TempImage->FileName().isEmpty());
        EXPECT_EQ(viewer->Img->Picture().Image(), shown);
        EXPECT_EQ(viewer->Img->Picture().Image().constBits(), shown.constBits()) << "the viewer's picture is shared, not copied";
    }
}

TEST_F(ResultStepsTest, NoticeTextIsASettingWithADefault)
{
    EXPECT_EQ(NoticeText(), kDefaultNoticeText);
    const struct {
        const char *content, *text;
    } cases[] = {
        {"NoticeText=Quorvel v2.0 (c) Example Maker\r\n", "Quorvel v2.0 (c) Example Maker"},
        {"NoticeText=\n", nullptr},
        {"Other=1\n", nullptr},
    };
    for (const auto &c : cases) {
        QFile ini("Quorvel.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.content);
        ini.close();
        EXPECT_EQ(NoticeText(), c.text ? QString::fromUtf8(c.text) : kDefaultNoticeText) << c.content;
    }
}

TEST_F(ResultStepsTest, ShowFirstGraphShowsTheViewerOrReportsTheFailure)
{
    const QStringList failed{"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", ""};
    main->ShowFirstGraph("QV_MT_Refresh_00.bmp", "MT0 Refresh Rate");
    EXPECT_EQ(StatusLines(), failed);
    EXPECT_FALSE(viewer->isVisible());
    // Outside a run there is no analysis to name.
    EXPECT_EQ(viewer->Caption(), "");
    EXPECT_TRUE(ui_.errors.isEmpty());

    ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_Refresh_00.bmp", 875, 647));
    main->ShowFirstGraph("QV_MT_Refresh_00.bmp", "MT0 Refresh Rate");
    EXPECT_EQ(StatusLines(), failed + QStringList({"", "GRAPHICAL OUTPUT FULLY PRODUCED.", ""}));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Caption(), "MT0 Refresh Rate");
    EXPECT_EQ(viewer->Img->Picture().Width(), 875);
    EXPECT_FALSE(viewer->MT01->Checked());

    // A later failure keeps the shown window, but neither the earlier graph nor its
    // caption, which would pass for the failed run's: the caption names the run's analysis.
    main->RunName = "Message Loss Analysis";
    main->ShowFirstGraph("QV_MT_GAP_1.bmp", "Message Gap Analysis");
    EXPECT_EQ(StatusLines().mid(6), failed);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Caption(), "Message Loss Analysis");
    EXPECT_TRUE(viewer->Img->Picture().Empty());

    // A graph that is there but no bitmap is a failure of the run, named for it to report;
    // nothing is said here and the viewer stays as it was.
    Touch("img/QV_MT_GAP_1.bmp");
    EXPECT_THROW(main->ShowFirstGraph("QV_MT_GAP_1.bmp", "Message Gap Analysis"), std::runtime_error);
    EXPECT_EQ(StatusLines().size(), 9);
    EXPECT_EQ(viewer->Caption(), "Message Loss Analysis");
}

TEST_F(ResultStepsTest, DeleteImagesRemovesEveryMatchOfTheImageFolderOnly)
{
    const QStringList files{"QV_XPL_VH.png.bmp", "QV_XPL_MAP_APV1.png.bmp", "QV_XPL_VH.png", "QV_UDRE_PRN001_1.bmp",
                            "qv_udre_prn002_1.BMP", ".hidden.bmp", "IGP_map_movie.avi", "Pixmorph"};
    const struct {
        const char *pattern;
        QStringList left;
    } cases[] = {
        {"QV_XPL*.png.bmp",
         {".hidden.bmp", "IGP_map_movie.avi", "Pixmorph", "QV_UDRE_PRN001_1.bmp", "QV_XPL_VH.png", "qv_udre_prn002_1.BMP"}},
        {"QV_UDRE_*.bmp",
         {".hidden.bmp", "IGP_map_movie.avi", "Pixmorph", "QV_XPL_MAP_APV1.png.bmp", "QV_XPL_VH.png", "QV_XPL_VH.png.bmp"}},
        {"*.bmp", {"IGP_map_movie.avi", "Pixmorph", "QV_XPL_VH.png"}},
        {"nothing*", files},
        {"QV_XPL_VH.png", {".hidden.bmp", "IGP_map_movie.avi", "Pixmorph", "QV_UDRE_PRN001_1.bmp",
                           "QV_XPL_MAP_APV1.png.bmp", "QV_XPL_VH.png.bmp", "qv_udre_prn002_1.BMP"}},
    };
    for (const auto &c : cases) {
        QDir("img").removeRecursively();
        QDir().mkpath("img/folder.bmp");
        for (const QString &f : files)
            Touch("img/" + f);
        Touch("outside.bmp");
        main->DeleteImages(c.pattern);
        QStringList left = QDir("img").entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QStringList expected = c.left;
        expected.sort();
        left.sort();
        EXPECT_EQ(left, expected) << c.pattern;
        EXPECT_TRUE(QDir("img/folder.bmp").exists()) << c.pattern;
        EXPECT_TRUE(QFile::exists("outside.bmp")) << c.pattern;
    }
    // Without an image folder nothing happens.
    QDir("img").removeRecursively();
    main->DeleteImages("*.bmp");
    EXPECT_TRUE(QFile::exists("outside.bmp"));
}

// Clear all runs outside any run: the viewer may be open on one of the graphs it deletes.
TEST_F(ResultStepsTest, ClearAllTakesTheItemsOfWhatItDeletesAndTheGraphOnShow)
{
    for (const char *graph : {"QV_TIMEOUT_PRN002.png.bmp", "QV_MT_GAP_1.bmp"})
        ASSERT_NO_FATAL_FAILURE(WriteGraph(graph));
    main->MakeMenuInvisible();
    viewer->MnuViews_TIMEOUT->SetVisible(true);
    viewer->PrnItem(2, 11)->SetVisible(true);
    viewer->PrnItem(2, 11)->Click();
    ASSERT_FALSE(viewer->Img->Picture().Empty());
    main->ClearallPreviousResults1Click(nullptr);
    for (const char *name : {"N00211", "TimeoutforPRN1", "FullGraph1"})
        EXPECT_FALSE(Item(name)->Visible()) << name;
    EXPECT_TRUE(viewer->Img->Picture().Empty());
    EXPECT_FALSE(viewer->HorzScrollBar.Visible());
    EXPECT_EQ(viewer->Caption(), "No graph: img/QV_TIMEOUT_PRN002.png.bmp was deleted by Clear all Previous Results");
}

// A run that stopped after its module wrote the graph on show again: that graph is there.
TEST_F(ResultStepsTest, NoGraphCaptionOnlyWhenTheDeletedGraphOnShowIsStillAbsent)
{
    const struct {
        const char *name;
        bool writtenAgain;
        const char *caption;
    } cases[] = {
        {"written again", true, "MT1 Refresh Rate"},
        {"still absent", false, "No graph: img/QV_MT_Refresh_01.bmp was deleted by a run that stopped"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_Refresh_01.bmp", 40, 30));
        main->MakeMenuInvisible();
        viewer->MnuViews_Refresh->SetVisible(true);
        viewer->MT11->Click();
        ASSERT_EQ(viewer->Caption(), "MT1 Refresh Rate");

        main->HideViewerMenus();
        main->DeleteImages("QV_MT_Refresh_*.bmp");
        if (c.writtenAgain) {
            ASSERT_NO_FATAL_FAILURE(WriteGraph("QV_MT_Refresh_01.bmp", 50, 30));
        }
        main->RestoreViewerMenus();
        EXPECT_EQ(viewer->Caption(), QLatin1String(c.caption));
        EXPECT_EQ(viewer->Img->Picture().Empty(), !c.writtenAgain);
        EXPECT_EQ(viewer->HorzScrollBar.Visible(), c.writtenAgain);
    }
}

// Most GEOs send no type 0: a refresh run offers "MT0 - Test Mode" without its graph.
TEST_F(ResultStepsTest, ClearAllLeavesNoItemOfAGraphThatWasNeverDrawn)
{
    for (const char *graph : {"QV_MT_Refresh_01.bmp", "QV_MT_Refresh_07.bmp", "QV_UDRE_PRN001_1.bmp"})
        ASSERT_NO_FATAL_FAILURE(WriteGraph(graph));
    main->MakeMenuInvisible();
    viewer->MnuViews_Refresh->SetVisible(true);
    viewer->MT11->Click();
    // A leaf whose second graph was never drawn.
    viewer->PrnItem(1, 1)->SetVisible(true);
    viewer->PrnItem(1, 2)->SetVisible(true);
    ASSERT_TRUE(viewer->MT01->Visible());

    main->ClearallPreviousResults1Click(nullptr);
    for (int i = 0; i < viewer->MnuViews_Refresh->Count(); ++i) {
        const qv::MenuItem *item = viewer->MnuViews_Refresh->Items(i);
        if (item != viewer->FittoWindowRefresh && !item->IsSeparator()) {
            EXPECT_FALSE(item->Visible()) << item->Name().toStdString();
        }
    }
    for (const char *name : {"N0011", "N0012", "UDREFCs1", "UDREDistribution1", "HorizontalStanford1"})
        EXPECT_FALSE(Item(name)->Visible()) << name;
    EXPECT_TRUE(viewer->FittoWindowRefresh->Visible());

    // The next run offers its items again.
    main->MakeMenuInvisible();
    EXPECT_TRUE(viewer->MT01->Visible());
}

TEST_F(ResultStepsTest, ClearAllPreviousResultsDeletesBitmapsAndMovies)
{
    for (const char *f : {"img/a.bmp", "img/b.png.bmp", "img/IGP_map_movie.avi", "img/a.png", "img/Pixmorph", "c.bmp"})
        Touch(f);
    main->ClearallPreviousResults1Click(nullptr);
    EXPECT_EQ(QDir("img").entryList(QDir::Files, QDir::Name), (QStringList{"Pixmorph", "a.png"}));
    EXPECT_TRUE(QFile::exists("c.bmp"));
    const QString rule(42, u'-');
    EXPECT_EQ(StatusLines(), (QStringList{"", rule, "Cleared all Previous results", rule, ""}));
}

// An img that links to a folder elsewhere (a larger disk) makes that folder the image
// folder: its bitmaps and movies go, the link and everything else stay.
TEST_F(ResultStepsTest, ClearAllThroughAnImageFolderLinkClearsTheFolderItLeadsTo)
{
    ASSERT_TRUE(QDir().rename("img", "elsewhere"));
    ASSERT_TRUE(QFile::link("elsewhere", "img"));
    for (const char *f : {"elsewhere/a.bmp", "elsewhere/IGP_map_movie.avi", "elsewhere/mine.png", "elsewhere/notes.txt"})
        Touch(f);
    main->ClearallPreviousResults1Click(nullptr);
    EXPECT_EQ(QDir("elsewhere").entryList(QDir::Files, QDir::Name), (QStringList{"mine.png", "notes.txt"}));
    EXPECT_TRUE(QFileInfo("img").isSymLink());
    const QString rule(42, u'-');
    EXPECT_EQ(StatusLines(), (QStringList{"", rule, "Cleared all Previous results", rule, ""}));
    QFile::remove("img");
    ASSERT_TRUE(QDir().rename("elsewhere", "img"));
}

// Names as the system's bytes: Qt's own listings leave out a name that is not valid UTF-8.
void TouchRaw(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ::close(fd);
}

std::vector<QByteArray> ImageFolderNames()
{
    std::vector<QByteArray> names = qv::FolderEntryNames("img");
    std::sort(names.begin(), names.end());
    return names;
}

// Every deletion sees each name whatever its bytes, and takes with a graph the temporary
// files (".<name>.XXXXXX") that a module or the converter killed while writing it left.
TEST_F(ResultStepsTest, DeletionsSeeEveryNameAndTakeTheTemporariesOfWhatTheyDelete)
{
    const std::vector<QByteArray> files = {
        "QV_UDRE_PRN002_1.bmp", ".QV_UDRE_PRN002_1.bmp.MOogi2", "QV_UDRE_PRN\xff_1.bmp",
        ".QV_UDRE_PRN002_1.bmp.MOogi22", // no temporary: seven letters
        "QV_MT_GAP_1.bmp", ".QV_MT_GAP_1.bmp.a1B2c3", "hist_mt.png.bmp", ".hist_mt.png.bmp.Zz9Yy8",
        "hist_mt.png", "IGP_map_movie.avi", ".IGP_map_movie.avi.Q1w2E3", "notes\xfe.txt", "Pixmorph"};
    const struct {
        const char *name;
        std::function<void()> act;
        std::vector<QByteArray> deleted;
    } cases[] = {
        {"an analysis's graphs",
         [&] { main->DeleteImages("QV_UDRE_*.bmp"); },
         {"QV_UDRE_PRN002_1.bmp", ".QV_UDRE_PRN002_1.bmp.MOogi2", "QV_UDRE_PRN\xff_1.bmp"}},
        {"sparing another analysis's",
         [&] { main->DeleteImages("QV_*.bmp", {"QV_MT_*.bmp"}); },
         {"QV_UDRE_PRN002_1.bmp", ".QV_UDRE_PRN002_1.bmp.MOogi2", "QV_UDRE_PRN\xff_1.bmp"}},
        {"a graph by its name",
         [&] { main->DeleteImageFile("hist_mt.png.bmp"); },
         {"hist_mt.png.bmp", ".hist_mt.png.bmp.Zz9Yy8"}},
        {"clear all previous results",
         [&] { main->ClearallPreviousResults1Click(nullptr); },
         {"QV_UDRE_PRN002_1.bmp", ".QV_UDRE_PRN002_1.bmp.MOogi2", "QV_UDRE_PRN\xff_1.bmp", "QV_MT_GAP_1.bmp",
          ".QV_MT_GAP_1.bmp.a1B2c3", "hist_mt.png.bmp", ".hist_mt.png.bmp.Zz9Yy8", "IGP_map_movie.avi",
          ".IGP_map_movie.avi.Q1w2E3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("img");
        ASSERT_TRUE(QDir().mkdir("img"));
        for (const QByteArray &file : files)
            TouchRaw("img/" + file);
        main->Status->Lines().Clear();
        c.act();
        std::vector<QByteArray> left;
        for (const QByteArray &file : files)
            if (std::find(c.deleted.begin(), c.deleted.end(), file) == c.deleted.end())
                left.push_back(file);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(ImageFolderNames(), left);
    }
    const QString rule(42, u'-');
    EXPECT_EQ(StatusLines(), (QStringList{"", rule, "Cleared all Previous results", rule, ""}));

    // What the run tells the viewer it deleted, by the names it shows.
    std::filesystem::remove_all("img");
    ASSERT_TRUE(QDir().mkdir("img"));
    for (const QByteArray &file : files)
        TouchRaw("img/" + file);
    QSet<QString> deleted;
    EXPECT_EQ(DeleteImageEntries("QV_UDRE_*.bmp", {}, &deleted), QStringList{});
    EXPECT_EQ(deleted, (QSet<QString>{"QV_UDRE_PRN002_1.bmp", ".QV_UDRE_PRN002_1.bmp.MOogi2",
                                      "QV_UDRE_PRN\\xFF_1.bmp"}));
    std::filesystem::remove_all("img");
}

TEST_F(ResultStepsTest, ClearAllNamesAnEntryItCannotDeleteReadablyWhateverItsBytes)
{
    ASSERT_EQ(::mkdir("img/old\xff.bmp", 0755), 0);
    TouchRaw("img/old\xff.bmp/inside");
    main->ClearallPreviousResults1Click(nullptr);
    const QString rule(42, u'-');
    EXPECT_EQ(StatusLines(),
              (QStringList{"", rule, "ERROR: cannot delete img/old\\xFF.bmp: Is a directory",
                           "Previous results NOT cleared: 1 file(s) of img could not be deleted", rule, ""}));
    std::filesystem::remove_all("img");
}

// Each deletion of a run tells which entries stayed, so that the run can name them; an
// entry that is not there is no failure.
TEST_F(ResultStepsTest, DeletionsReturnEveryEntryThatStays)
{
    const struct {
        const char *name;
        std::vector<QByteArray> folders; // each holds a file, so that no one can delete it
        std::vector<QByteArray> files;
        std::function<QStringList()> act;
        QStringList kept;
        std::vector<QByteArray> left; // files left besides the folders
    } cases[] = {
        {"by pattern", {"QV_UDRE_PRN001_1.bmp", ".QV_UDRE_PRN002_1.bmp.Ab12Cd"}, {"QV_UDRE_PRN003_1.bmp"},
         [&] { return main->DeleteImages("QV_UDRE_*.bmp"); },
         {"img/.QV_UDRE_PRN002_1.bmp.Ab12Cd: Is a directory", "img/QV_UDRE_PRN001_1.bmp: Is a directory"},
         {}},
        {"by name", {"hist_mt.png"}, {".hist_mt.png.Zz9Yy8"},
         [&] { return main->DeleteImageFile("hist_mt.png"); }, {"img/hist_mt.png: Is a directory"}, {}},
        {"temporary of a name", {".hist_mt.png.Zz9Yy8"}, {"hist_mt.png"},
         [&] { return main->DeleteImageFile("hist_mt.png"); }, {"img/.hist_mt.png.Zz9Yy8: Is a directory"}, {}},
        {"name not there", {}, {"hist_mt.png.bmp"}, [&] { return main->DeleteImageFile("hist_mt.png"); }, {},
         {"hist_mt.png.bmp"}},
        {"converted images", {"QV_SI_A.png", "QV_SI_C\xff.png"},
         {"QV_SI_A.png.bmp", "QV_SI_B.png", "QV_SI_B.png.bmp", "QV_SI_C\xff.png.bmp", "QV_SI_D.png"},
         [] { return DeleteConvertedImageEntries("QV_SI*.png", {}); },
         {"img/QV_SI_A.png: Is a directory", "img/QV_SI_C\\xFF.png: Is a directory"},
         {"QV_SI_A.png.bmp", "QV_SI_B.png.bmp", "QV_SI_C\xff.png.bmp", "QV_SI_D.png"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("img");
        ASSERT_TRUE(QDir().mkdir("img"));
        for (const QByteArray &folder : c.folders) {
            ASSERT_EQ(::mkdir(("img/" + folder).constData(), 0755), 0);
            TouchRaw("img/" + folder + "/inside");
        }
        for (const QByteArray &file : c.files)
            TouchRaw("img/" + file);
        QStringList kept = c.act();
        kept.sort();
        EXPECT_EQ(kept, c.kept);
        std::vector<QByteArray> left = c.folders;
        left.insert(left.end(), c.left.begin(), c.left.end());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(ImageFolderNames(), left);
    }
    std::filesystem::remove_all("img");
}

// A folder that cannot be listed hides what it holds: saying "Cleared" would be a guess.
TEST_F(ResultStepsTest, ClearAllSaysSoWhenTheImageFolderCannotBeListed)
{
    const struct {
        const char *name;
        std::function<bool()> arrange; // false: the case cannot be made to fail here
        const char *reason;
    } cases[] = {
        {"no read permission",
         [] {
             ::chmod("img", 0333);
             // Whoever may read any folder (root) lists it all the same.
             DIR *dir = ::opendir("img");
             if (dir)
                 ::closedir(dir);
             return dir == nullptr;
         },
         "Permission denied"},
        {"a loop of links",
         [] { return QDir().rename("img", "img.kept") && QFile::link("img", "img"); },
         "Too many levels of symbolic links"},
        {"a file in its place",
         [] { return QDir().rename("img", "img.kept") && QFile("img").open(QIODevice::WriteOnly); },
         "Not a directory"},
    };
    const QString rule(42, u'-');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Touch("img/QV_UDRE_PRN001_1.bmp");
        main->Status->Lines().Clear();
        if (!c.arrange()) {
            ::chmod("img", 0755);
            std::cout << "[ SKIPPED  ] " << c.name << ": this user lists any folder\n";
            continue;
        }
        main->ClearallPreviousResults1Click(nullptr);
        EXPECT_EQ(StatusLines(), (QStringList{"", rule, QStringLiteral("ERROR: cannot list img: ") + c.reason,
                                              "Previous results NOT cleared", rule, ""}));
        ::chmod("img", 0755);
        if (QFileInfo::exists("img.kept")) {
            QFile::remove("img");
            ASSERT_TRUE(QDir().rename("img.kept", "img"));
        }
        EXPECT_TRUE(QFile::exists("img/QV_UDRE_PRN001_1.bmp"));
    }
}

// A converter stand-in: reports where it ran.
void WriteConverter(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\npwd > ran_in.txt\necho Converted 0 images to BMP format.\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

TEST_F(ResultStepsTest, ConvertImagesRunsTheConverterInsideTheImageFolder)
{
    ASSERT_NO_FATAL_FAILURE(WriteConverter("img/Pixmorph"));
    main->ConvertImages({}, {});
    EXPECT_EQ(QDir::currentPath(), dir_.path());
    EXPECT_EQ(ReadAll("img/ran_in.txt").trimmed(), QDir(dir_.path() + "/img").canonicalPath().toUtf8());
    EXPECT_TRUE(StatusLines().contains("Converted 0 images to BMP format.")) << StatusLines().join('|').toStdString();
}

TEST_F(ResultStepsTest, ImagesNotConvertedAreTakenFromTheConvertersLines)
{
    const QStringList lines = {
        "Pixmorph", "Converting /w/img/a.png", "Converting /w/img/odd: name.png",
        "ERROR: Cannot convert /w/img/odd: name.png: the image is cut short: it has 300 bytes and its IDAT chunk "
        "ends at byte 900",
        "Converting /w/img/sub/b.png", "ERROR: Cannot convert /w/img/sub/b.png: Unable to read image data",
        "ERROR: Cannot convert /elsewhere/c.png: No space left on device", "Converted 1 images to BMP format."};
    EXPECT_EQ(ImagesNotConverted(lines, "/w/img"),
              (QStringList{"img/odd: name.png", "img/sub/b.png", "/elsewhere/c.png"}));
    EXPECT_EQ(ImagesNotConverted(lines.mid(0, 3), "/w/img"), QStringList{});
}

TEST_F(ResultStepsTest, ConvertImagesWithoutImageFolderRunsNothing)
{
    QDir("img").removeRecursively();
    ASSERT_NO_FATAL_FAILURE(WriteConverter("Pixmorph"));
    main->ConvertImages({}, {});
    EXPECT_FALSE(QFile::exists("ran_in.txt"));
    EXPECT_EQ(QDir::currentPath(), dir_.path());
    EXPECT_EQ(StatusLines(), QStringList{});
}

TEST_F(ResultStepsTest, WorkWindows)
{
    TPleaseWait wait(nullptr);
    EXPECT_EQ(wait.Caption(), "Please Wait ...");
    EXPECT_EQ(wait.Label1->text(), "Loading Results. Please Wait...");
    EXPECT_EQ(wait.Label2->text(), "This may take several minutes.");
    EXPECT_EQ(wait.Label1->geometry().left(), 10);
    EXPECT_EQ(wait.Label1->width(), 190);
    EXPECT_EQ(wait.Label2->y(), 40);
    EXPECT_TRUE(AddCopyright->TempImage->AutoSize());
    EXPECT_EQ(Imagecopy->TempImage1->size(), QSize(1201, 900));
    // The first use of the empty crop target's canvas gives it a white bitmap of its size.
    EXPECT_EQ(Imagecopy->TempImage1->Canvas().size(), QSize(1201, 900));
}

} // namespace
