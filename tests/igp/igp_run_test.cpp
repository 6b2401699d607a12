// Whole IGP runs from the button to the viewer, in a working folder of their own with small
// stand-in scripts for the download tool and the IGP module: the command words of the
// chosen analyses, the images found and stamped, the lists and counters of the main
// window, the view the run opens on, and where each failure stops the run.
#include "launchers/FormIGPSelect.h"
#include "platform/image/Bitmap.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "tests/launchers/StandIn.h"
#include "tests/platform_gui/RecordingUserInterface.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

// gtest finds this overload for QString, so a failed comparison of texts or text lists shows the
// text in quotes instead of raw bytes.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The person at the screen: does what the test says in the IGP selection dialog and
// continues past the monitoring-status warning.
struct IgpUser : RecordingUserInterface {
    // Set before each run reaches the selection dialog; if it is left empty, calling it throws
    // std::bad_function_call inside ShowModal.
    std::function<int(TFrmIGPSelect &)> inDialog;
    // Every modal form is recorded first. The selection dialog is handed to inDialog, whose return
    // value becomes the dialog's result, and any other form is answered with mrIgnore.
    int ShowModal(qv::Form &form) override
    {
        modalForms.push_back(&form);
        // qobject_cast gives null for any form that is not the selection dialog, so the warning
        // and other boxes fall through to mrIgnore.
        if (auto *dialog = qobject_cast<TFrmIGPSelect *>(&form))
            return inDialog(*dialog);
        return qv::mrIgnore;
    }
};

// Ticks the analyses, selects two IGPs when GIVE values are asked for, and presses OK.
std::function<int(TFrmIGPSelect &)> Choose(bool map, bool give, bool iono)
{
    // Captures the three flags by copy, so the returned function stays valid after Choose returns
    // and can be kept in inDialog across runs.
    return [=](TFrmIGPSelect &d) {
        d.RadioButton1->setChecked(map);
        d.RadioButton2->setChecked(give);
        d.RadioButton3->setChecked(iono);
        if (give) {
            // The picks are made only under GIVE, because in the dialog the band lists are enabled
            // only while the GIVE box is ticked. They are one item each in two different bands.
            d.Band4->item(0)->setSelected(true);
            d.Band9->item(5)->setSelected(true);
        }
        // Button1 is OK. Returning ModalResult hands the run whatever the click left: mrOk once
        // the selection was written, mrNone if OK refused and the dialog stays open.
        d.Button1->click();
        return d.ModalResult();
    };
}

// An unreadable or missing file reads as an empty array, so two missing files compare equal.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Seventy-two asterisks frame the "no IGP" message both above and below it.
const QString kStars72(72, u'*');
// Expected groups of status lines. Each starts with an empty line, and they are joined with + to
// build the expected tail of a run.
const QStringList kNoIgpMessage = {"", kStars72, "Either No Ionospheric Grid Points were Selected",
                                   "Or None of the selected Ionospheric Grid Points were Monitored", kStars72};
const QStringList kGraphShown = {"", "GRAPHICAL OUTPUT FULLY PRODUCED.", ""};
const QStringList kNoGraph = {"", "------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------", ""};
const QStringList kCompleted = {"", "-------ANALYSIS COMPLETED ------", ""};
const QStringList kCancelled = {"", "------- PROCESS CANCELLED ------", ""};

class IgpRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(QDir::setCurrent(work_.path()));
        ASSERT_TRUE(QDir().mkdir("img"));
        // The dialog reads igplist.txt from the current folder when it is created, so the list the
        // build installed is copied in.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QV_WORKDIR") + "/igplist.txt", "igplist.txt"));
        // Graphs of the IGP menu's size, so that the notice lands inside them.
        QImage white(1024, 768, QImage::Format_RGB32);
        white.fill(Qt::white);
        qv::SaveBitmapFile(white, "graph.bmp", qv::AtLink::Replace);
        // A small 8×8 graph, used where hundreds of images are made, to keep the folder small.
        QImage tiny(8, 8, QImage::Format_RGB32);
        tiny.fill(Qt::white);
        qv::SaveBitmapFile(tiny, "tiny.bmp", qv::AtLink::Replace);

        // The application and its forms are built after the folder change. CreateForms fills the
        // globals MainFrm and FrmViewer that the tests use.
        app_ = std::make_unique<qv::Application>();
        CreateForms(*app_);
        // Inputs every run reads from the main window. PRN120 keeps the 3-D map choice enabled,
        // whereas PRN122 disables it (see the later test).
        MainFrm->PRNComboBox->SetText("PRN120");
        MainFrm->Last->SetChecked(true);
        MainFrm->Nh->SetText("1");
        StandIn("Tarsel_download", "echo fetching\nprintf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n");
    }
    void TearDown() override
    {
        // The forms go before the old folder is restored, while the temporary folder still exists.
        // work_ deletes the folder later, when the fixture is destroyed.
        app_.reset();
        QDir::setCurrent(previous_);
    }

    // A module that notes its words and the selection it was given, then leaves these images.
    static void ModuleWrites(const QStringList &images, const QByteArray &more = {})
    {
        // The script records its arguments in module-words and copies the selection file if one
        // exists (2>/dev/null keeps a missing one quiet), then prints a line. The image names are
        // quoted because they contain spaces.
        QByteArray script = "echo \"$@\" > module-words\ncp selected_igp.txt module-selection 2>/dev/null\n"
                            "echo 'QV_MT_IGP: done'\n";
        for (const QString &image : images)
            script += "cp graph.bmp 'img/" + image.toUtf8() + "'\n";
        // Any extra shell text runs after the images are copied. The tests use it for error lines
        // and for loops that make many files.
        StandIn("QV_MT_IGP", script + more);
    }
    static QStringList Status() { return MainFrm->Status->Lines().Strings(); }
    // The last n status lines. Status() is read twice, once for the size and once for the slice.
    static QStringList Tail(int n) { return Status().mid(Status().size() - n); }
    // A graph carries the notice when it no longer equals the plain graph it was copied from.
    static bool Stamped(const QString &image) { return ReadFile("img/" + image) != ReadFile("graph.bmp"); }
    // Encodes which sliders are visible as digits in slider order. Only TrackBar1 gives 1, only
    // TrackBar2 gives 2, TrackBar1 and TrackBar2 together give 12, and none gives 0.
    static int VisibleSlider()
    {
        const TrackBar *bars[] = {FrmViewer->TrackBar1, FrmViewer->TrackBar2, FrmViewer->TrackBar3};
        int shown = 0;
        for (int i = 0; i < 3; ++i)
            if (!bars[i]->isHidden())
                shown = shown * 10 + i + 1;
        return shown;
    }

    QTemporaryDir work_;
    // Taken when the fixture is constructed, before SetUp moves into the work folder, so TearDown
    // can go back.
    QString previous_ = QDir::currentPath();
    IgpUser ui_;
    // Installs ui_ as the user interface for the whole test. It is declared after ui_, so it is
    // destroyed before the object it refers to.
    qv::ScopedUserInterface scope_{ui_};
    std::unique_ptr<qv::Application> app_;
};

TEST_F(IgpRunTest, OpensTheViewOfTheChosenAnalysesOnTheImagesTheModuleLeft)
{
    // The enabled state of the five viewer items, compared as one value through the defaulted ==.
    struct Enabled {
        bool map, sigma, sigmaTime, movie, iono3D;
        bool operator==(const Enabled &) const = default;
    };
    // One run per case. frames, sigma and sigmaTime are the expected main-window counters: in the
    // first case frames 1, 2 and 4 give a frame count of 2, because frame 3 is missing. ticked is
    // the menu item expected checked, slider uses the digits of VisibleSlider, and a sliderMax of
    // 0 skips the Max check.
    const struct Case {
        const char *name;
        bool map, give, iono;
        QStringList images;
        QString words;
        QString caption; // empty: the viewer stays closed
        QStringList tail;
        int frames, sigma, sigmaTime;
        Enabled enabled;
        qv::MenuItem *TFrmViewer::*ticked;
        int slider, sliderMax;
    } cases[] = {
        {"map only, frames 1, 2 and 4 and the movie", true, false, false,
         {"QV_MT_IGP_1.bmp", "QV_MT_IGP_2.bmp", "QV_MT_IGP_4.bmp", "IGP_map_movie.avi"},
         "IGPMAP", "IGP Monitoring Status", kGraphShown + kCompleted, 2, 0, 0,
         {true, false, false, true, false}, &TFrmViewer::MapofIGPs1, 1, 2},
        {"GIVE values at two IGPs, one versus time", false, true, false,
         {"QV_MT_1-sigma_IGP 5 35.bmp", "QV_MT_1-sigma_IGP -10 40.bmp", "QV_MT_1-sigma_IGP_TIME 5 35.bmp"},
         "GIVEVALUES", "1-Sigma GIVE Distribution for IGPs", kGraphShown + kCompleted, 0, 2, 1,
         {false, true, true, false, false}, &TFrmViewer::N1SigmaDistributionforIGP1, 2, 2},
        {"GIVE values, none monitored", false, true, false, {}, "GIVEVALUES", "", kNoGraph + kNoIgpMessage + kCompleted, 0, 0, 0,
         {false, false, false, false, false}, nullptr, 0, 0},
        {"GIVE values and 3-D map, only versus-time images", false, true, true,
         {"QV_MT_IGP_IONO3D.bmp", "QV_MT_1-sigma_IGP_TIME 0 0.bmp"}, "GIVEVALUES IONO3D", "IONO 3D Map",
         kGraphShown + kNoIgpMessage + kCompleted, 0, 0, 1, {false, false, false, false, true},
         &TFrmViewer::IONO3DMap1, 0, 0},
        {"all three, no 1-sigma image", true, true, true, {"QV_MT_IGP_1.bmp", "QV_MT_IGP_IONO3D.bmp"},
         "IGPMAP GIVEVALUES IONO3D", "IGP Monitoring Status", kGraphShown + kNoIgpMessage + kCompleted, 1, 0, 0,
         {true, false, false, false, true}, &TFrmViewer::MapofIGPs1, 1, 1},
        {"map and 3-D map, the 3-D map only", true, false, true, {"QV_MT_IGP_IONO3D.bmp"}, "IGPMAP IONO3D", "",
         kNoGraph + kCompleted, 0, 0, 0, {true, false, false, false, true}, &TFrmViewer::MapofIGPs1, 1, 0},
        // The 3-D view leaves the map item as the run before left it: enabled.
        {"3-D map asked for, not drawn", false, false, true, {}, "IONO3D", "", kNoGraph + kCompleted, 0, 0, 0,
         {true, false, false, false, true}, &TFrmViewer::IONO3DMap1, 0, 0},
    };
    TFrmViewer &v = *FrmViewer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared, hidden and renamed before each run, so the status lines, visibility and caption
        // checked below can only come from this run.
        MainFrm->Status->Lines().Clear();
        v.hide();
        v.SetCaption("before");
        ui_.inDialog = Choose(c.map, c.give, c.iono);
        ModuleWrites(c.images);
        MainFrm->BtnIGPs->click();

        const QStringList lines = Status();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        // The run must have written something before this line, so its index is above 0. The
        // ASSERT stops the case if the line is absent, because lines[processing + 1] would then be
        // out of range.
        const int processing = int(lines.indexOf("Processing the Messages.... Please Wait."));
        ASSERT_GT(processing, 0) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[processing + 1], "");
        // The module's arguments are the words of the ticked analyses, always in the order map,
        // GIVE, 3-D map.
        EXPECT_EQ(QString::fromUtf8(ReadFile("module-words")).trimmed(), c.words);
        EXPECT_TRUE(QFile::exists("module-selection")) << "selected_igp.txt is written before the module runs";
        const QStringList tail = QStringList{"Plotting Graphs... Please Wait."} + c.tail;
        EXPECT_EQ(Tail(tail.size()), tail) << lines.join('\n').toStdString();

        // The viewer opens only in cases that expect a caption. The cases with an empty caption
        // expect it to stay closed.
        EXPECT_EQ(v.isVisible(), !c.caption.isEmpty());
        // Without a graph to show, the viewer keeps none of an earlier analysis.
        EXPECT_EQ(v.Caption(), c.caption.isEmpty() ? "IONO Analysis" : c.caption);
        EXPECT_EQ(v.Img->Picture().Empty(), c.caption.isEmpty());
        EXPECT_TRUE(v.MnuViews_IGP->Visible());
        EXPECT_FALSE(v.ToolBar1->isHidden());
        // The picture size is checked even when no graph is shown, so it stays at the graphs'
        // 1024×768.
        EXPECT_EQ(v.Img->Width(), 1024);
        EXPECT_EQ(v.Img->Height(), 768);
        EXPECT_EQ(MainFrm->IGPFrameCount, c.frames);
        EXPECT_EQ(MainFrm->SigmaCount, c.sigma);
        EXPECT_EQ(MainFrm->SigmaTimeCount, c.sigmaTime);
        const Enabled enabled{v.MapofIGPs1->Enabled(), v.N1SigmaDistributionforIGP1->Enabled(),
                              v.N1SigmavsTimeforIGP1->Enabled(), v.LaunchIGPMonitoringVideo1->Enabled(),
                              v.IONO3DMap1->Enabled()};
        // EXPECT_TRUE because gtest has no printer for Enabled. A failure here shows only that the
        // five flags differ.
        EXPECT_TRUE(enabled == c.enabled);
        // A null ticked means no view opened, so no item has to be checked.
        if (c.ticked) {
            EXPECT_TRUE((v.*c.ticked)->Checked());
        }
        // The map and distribution views clear the other series' ticks; the other views
        // leave the ticks of earlier runs.
        if (c.ticked == &TFrmViewer::MapofIGPs1 || c.ticked == &TFrmViewer::N1SigmaDistributionforIGP1) {
            for (auto item : {&TFrmViewer::MapofIGPs1, &TFrmViewer::N1SigmaDistributionforIGP1,
                              &TFrmViewer::N1SigmavsTimeforIGP1}) {
                if (item != c.ticked) {
                    EXPECT_FALSE((v.*item)->Checked()) << (v.*item)->Name().toStdString();
                }
            }
        }
        EXPECT_EQ(VisibleSlider(), c.slider);
        if (c.slider) {
            // Only the values 1 and 2 reach this point: 1 selects the map slider and 2 the 1-sigma
            // slider.
            const TrackBar *bar = c.slider == 1 ? v.TrackBar1 : v.TrackBar2;
            // A sliderMax of 0 marks a case whose slider maximum is not fixed by this run, so Max
            // is not checked.
            if (c.sliderMax > 0) {
                EXPECT_EQ(bar->Max(), c.sliderMax);
            }
            EXPECT_EQ(bar->Position(), 1);
            EXPECT_EQ(bar->Left(), 0);
            // The map is wider than the window: once the window shows, the slider ends where
            // the view does.
            EXPECT_EQ(bar->Width(), v.isVisible() ? v.Scroller->viewport()->width() : 1024);
        }
        for (const QString &image : c.images) {
            // The movie is not a graph, and frame 4 follows a gap, so neither is expected to carry
            // the notice.
            if (image != "IGP_map_movie.avi" && image != "QV_MT_IGP_4.bmp") {
                EXPECT_TRUE(Stamped(image)) << image.toStdString();
            }
        }
        // After a run that reached its results, the dialog is deleted and the global is reset. The
        // failure test expects the opposite.
        EXPECT_EQ(FrmIGPSelect, nullptr) << "the dialog is deleted at the end of the run";
        EXPECT_TRUE(MainFrm->findChildren<TFrmIGPSelect *>().isEmpty());
    }
}

TEST_F(IgpRunTest, ListsTheOneSigmaImagesInGridOrderAndStampsOnlyFramesWithoutAGap)
{
    ui_.inDialog = Choose(true, true, false);
    // The list mixes valid names with off-grid ones: longitude 181 and "05", which has a leading
    // zero. It also includes two versus-time images whose signs are mirrored.
    ModuleWrites({"QV_MT_IGP_1.bmp", "QV_MT_IGP_2.bmp", "QV_MT_IGP_4.bmp", "QV_MT_1-sigma_IGP 5 35.bmp",
                  "QV_MT_1-sigma_IGP -10 40.bmp", "QV_MT_1-sigma_IGP 5 -35.bmp", "QV_MT_1-sigma_IGP 180 90.bmp",
                  "QV_MT_1-sigma_IGP -180 -90.bmp", "QV_MT_1-sigma_IGP 181 0.bmp", "QV_MT_1-sigma_IGP 05 35.bmp",
                  "QV_MT_1-sigma_IGP_TIME 3 -1.bmp", "QV_MT_1-sigma_IGP_TIME -3 1.bmp"});
    // A stale entry at index 5 shows that the run rewrites the list instead of adding to it. Index
    // 0 is expected to hold "" afterwards, because the lists count from 1.
    MainFrm->SigmaFiles[5] = "left by an earlier run";
    MainFrm->BtnIGPs->click();
    // Frames 1 and 2 are counted and stamped. Frame 4 is neither, because frame 3 is missing.
    EXPECT_EQ(MainFrm->IGPFrameCount, 2);
    EXPECT_TRUE(Stamped("QV_MT_IGP_1.bmp"));
    EXPECT_TRUE(Stamped("QV_MT_IGP_2.bmp"));
    EXPECT_FALSE(Stamped("QV_MT_IGP_4.bmp"));
    // Longitude ascending first, then latitude; names off the whole-degree grid are not taken.
    ASSERT_EQ(MainFrm->SigmaCount, 5);
    // Entries 1 to 5, the whole list, since SigmaCount is 5.
    const QStringList sigma(MainFrm->SigmaFiles.begin() + 1, MainFrm->SigmaFiles.begin() + 6);
    const QStringList inGridOrder{"QV_MT_1-sigma_IGP -180 -90.bmp", "QV_MT_1-sigma_IGP -10 40.bmp",
                                  "QV_MT_1-sigma_IGP 5 -35.bmp", "QV_MT_1-sigma_IGP 5 35.bmp",
                                  "QV_MT_1-sigma_IGP 180 90.bmp"};
    EXPECT_EQ(sigma, inGridOrder);
    EXPECT_FALSE(Stamped("QV_MT_1-sigma_IGP 181 0.bmp"));
    ASSERT_EQ(MainFrm->SigmaTimeCount, 2);
    // The versus-time list is ordered by longitude as well: -3 comes before 3, whatever the
    // latitude.
    EXPECT_EQ(MainFrm->SigmaTimeFiles[1], "QV_MT_1-sigma_IGP_TIME -3 1.bmp");
    EXPECT_EQ(MainFrm->SigmaTimeFiles[2], "QV_MT_1-sigma_IGP_TIME 3 -1.bmp");
    EXPECT_TRUE(Stamped("QV_MT_1-sigma_IGP_TIME 3 -1.bmp"));
    EXPECT_EQ(MainFrm->SigmaFiles[0], "");
}

TEST_F(IgpRunTest, KeepsAtMost239NamesInEachList)
{
    // 250 images of each kind: longitudes -180 to -131, latitudes 0 to 4.
    QByteArray many = "for lon in $(seq -180 -131); do for lat in 0 1 2 3 4; do\n"
                      "  cp tiny.bmp \"img/QV_MT_1-sigma_IGP $lon $lat.bmp\"\n"
                      "  cp tiny.bmp \"img/QV_MT_1-sigma_IGP_TIME $lon $lat.bmp\"\n"
                      "done; done\n";
    ui_.inDialog = Choose(false, true, false);
    // No images named up front. The loop in many makes all 500 files after the module's usual
    // steps.
    ModuleWrites({}, many);
    MainFrm->BtnIGPs->click();
    // 250 of each kind are found, and each list is capped at 239.
    EXPECT_EQ(MainFrm->SigmaCount, 239);
    EXPECT_EQ(MainFrm->SigmaTimeCount, 239);
    EXPECT_EQ(MainFrm->SigmaFiles[1], "QV_MT_1-sigma_IGP -180 0.bmp");
    // In grid order, entry k (counting from 1) has longitude index (k-1)/5 and latitude (k-1)%5.
    // For k=239 that is index 47, so longitude -180+47 = -133, and latitude 3.
    EXPECT_EQ(MainFrm->SigmaFiles[239], "QV_MT_1-sigma_IGP -133 3.bmp");
    EXPECT_EQ(MainFrm->SigmaTimeFiles[239], "QV_MT_1-sigma_IGP_TIME -133 3.bmp");
    // The 1-sigma slider's maximum follows the capped count, not the 250 files found.
    EXPECT_EQ(FrmViewer->TrackBar2->Max(), 239);
    EXPECT_EQ(Tail(3), kCompleted);
}

TEST_F(IgpRunTest, Prn122DisablesTheThreeDMapAfterItsNoticeAndACancelKeepsEverything)
{
    MainFrm->PRNComboBox->SetText("PRN122");
    ASSERT_EQ(MainFrm->PRNComboBox->Text(), "PRN122");
    // Preset state (an image and a 1-sigma list) that a cancelled run must leave as it was.
    ASSERT_TRUE(QFile::copy("graph.bmp", "img/QV_MT_IGP_1.bmp"));
    MainFrm->SigmaCount = 3;
    MainFrm->SigmaFiles[1] = "QV_MT_1-sigma_IGP 1 1.bmp";
    bool ionoEnabled = true;
    QStringList statusWhenShown;
    // Records whether the 3-D box is enabled and what the status shows while the dialog is open,
    // then presses Cancel (Button2).
    ui_.inDialog = [&](TFrmIGPSelect &d) {
        ionoEnabled = d.RadioButton3->isEnabled();
        statusWhenShown = Status();
        d.Button2->click();
        return d.ModalResult();
    };
    ModuleWrites({});
    MainFrm->BtnIGPs->click();

    const QString stars56(56, u'*');
    // The PRN notice is framed by 56 asterisks, shorter than the 72 of the "no IGP" message.
    const QStringList notice = {"", stars56, "IONO 3D option cannot be selected with this PRN", stars56, ""};
    EXPECT_FALSE(ionoEnabled);
    EXPECT_EQ(statusWhenShown, notice);
    EXPECT_EQ(Status(), notice + kCancelled);
    EXPECT_TRUE(QFile::exists("img/QV_MT_IGP_1.bmp")) << "a cancelled run deletes nothing";
    EXPECT_EQ(MainFrm->SigmaCount, 3);
    EXPECT_EQ(MainFrm->SigmaFiles[1], "QV_MT_1-sigma_IGP 1 1.bmp");
    // Cancel stops the run before the module starts and before the download tool's configuration
    // is written.
    EXPECT_FALSE(QFile::exists("module-words"));
    EXPECT_FALSE(QFile::exists("Tarsel_download.cfg"));
    EXPECT_EQ(FrmIGPSelect, nullptr);

    // Another GEO: no notice, the 3-D map can be chosen.
    MainFrm->Status->Lines().Clear();
    // The same inDialog runs again and overwrites both captured values. The status was cleared
    // above, so an empty capture means this PRN wrote no notice.
    MainFrm->PRNComboBox->SetText("PRN124");
    MainFrm->BtnIGPs->click();
    EXPECT_TRUE(ionoEnabled);
    EXPECT_TRUE(statusWhenShown.isEmpty());
}

TEST_F(IgpRunTest, FailuresStopTheRunWhereTheyShouldAndLeaveTheDialogToItsOwner)
{
    // A download that succeeds: it writes downloaded.lst with one message name.
    const QByteArray goodList = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    const struct {
        const char *name;
        QByteArray download, moduleMore;
        bool moduleRuns;
        QStringList tail;
    } cases[] = {
        {"download tool reports an error", "echo 'ERROR: server busy'\n" + goodList, {}, false,
         {"ERROR: server busy", "", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
        {"no download list", "echo fetching\n", {}, false,
         {"fetching", "", "", "ERROR: downloaded.lst is missing or empty: no messages to analyse", "",
          "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
        {"module reports an error", goodList, "echo 'ERROR: Processing aborted'\n", true,
         {"ERROR: Processing aborted", "", "", "-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"}},
    };
    // Each case runs with the same preset images and counters, so only the point where the run
    // stopped decides what was kept.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MainFrm->Status->Lines().Clear();
        // Leftovers from the previous case are removed first, so the copies below succeed and
        // module-words shows only this run. Removing a file that is missing just returns false.
        for (const char *file :
             {"module-words", "img/QV_LTC_PRN001_1.bmp", "img/QV_MT_GIVE_IGP_old.bmp", "img/old.avi"})
            QFile::remove(file);
        ASSERT_TRUE(QFile::copy("graph.bmp", "img/QV_MT_GIVE_IGP_old.bmp"));
        ASSERT_TRUE(QFile::copy("graph.bmp", "img/old.avi"));
        // An image of another analysis (a different prefix), which no IGP run may touch.
        ASSERT_TRUE(QFile::copy("graph.bmp", "img/QV_LTC_PRN001_1.bmp"));
        MainFrm->SigmaCount = 7;
        MainFrm->SigmaTimeCount = 7;
        MainFrm->IGPFrameCount = 5;
        StandIn("Tarsel_download", c.download);
        ui_.inDialog = Choose(true, false, false);
        ModuleWrites({"QV_MT_IGP_1.bmp"}, c.moduleMore);
        MainFrm->BtnIGPs->click();

        EXPECT_EQ(Tail(c.tail.size()), c.tail) << Status().join('\n').toStdString();
        EXPECT_EQ(QFile::exists("module-words"), c.moduleRuns);
        // The old images of this analysis went, and the lists were emptied, only once the
        // module was about to start; others stay.
        EXPECT_EQ(QFile::exists("img/QV_MT_GIVE_IGP_old.bmp"), !c.moduleRuns);
        EXPECT_EQ(QFile::exists("img/old.avi"), !c.moduleRuns);
        EXPECT_TRUE(QFile::exists("img/QV_LTC_PRN001_1.bmp"));
        EXPECT_EQ(MainFrm->SigmaCount, c.moduleRuns ? 0 : 7);
        EXPECT_EQ(MainFrm->SigmaTimeCount, c.moduleRuns ? 0 : 7);
        // The frame count keeps its preset value even when the module ran, whereas the two 1-sigma
        // counters are reset.
        EXPECT_EQ(MainFrm->IGPFrameCount, 5);
        EXPECT_FALSE(FrmViewer->isVisible());
        EXPECT_FALSE(FrmViewer->MnuViews_IGP->Visible());
        // After a failure the dialog is not deleted and stays a child of the main window, unlike
        // after a completed run.
        ASSERT_NE(FrmIGPSelect, nullptr);
        EXPECT_EQ(FrmIGPSelect->parent(), MainFrm);
    }
}

TEST_F(IgpRunTest, RunThatStopsBeforeItsResultsGivesBackTheToolBarAndSliderOfTheViewOnShow)
{
    const QByteArray goodList = "printf 'PRN120_2024_001_00.ems\\r\\n' > downloaded.lst\n";
    const struct {
        const char *name;
        QByteArray download, moduleMore;
        bool cancel;
        bool graphsDeleted; // the module started, after the old images had gone
    } cases[] = {
        {"download that writes nothing", "echo fetching\n", {}, false, false},
        {"download tool that reports an error", "echo 'ERROR: server busy'\n" + goodList, {}, false, false},
        {"Cancel in the selection dialog", goodList, {}, true, false},
        {"module that reports an error", goodList, "echo 'ERROR: Processing aborted'\n", false, true},
    };
    TFrmViewer &v = *FrmViewer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The map view on show, its slider over two frames.
        StandIn("Tarsel_download", goodList);
        ui_.inDialog = Choose(true, false, false);
        ModuleWrites({"QV_MT_IGP_1.bmp", "QV_MT_IGP_2.bmp"});
        MainFrm->BtnIGPs->click();
        ASSERT_EQ(VisibleSlider(), 1);
        ASSERT_FALSE(v.ToolBar1->isHidden());
        // The picture on show after the good run. The runs that keep the view must leave exactly
        // this image.
        const QImage graph = v.Img->Picture().Image();

        StandIn("Tarsel_download", c.download);
        ModuleWrites({}, c.moduleMore);
        // Otherwise inDialog keeps the map choice from above, so the run gets past the dialog.
        if (c.cancel)
            ui_.inDialog = [](TFrmIGPSelect &d) {
                d.Button2->click();
                return d.ModalResult();
            };
        MainFrm->Status->Lines().Clear();
        MainFrm->BtnIGPs->click();
        // A cancel ends with three lines, and an error ends with the single error line.
        EXPECT_EQ(Tail(c.cancel ? 3 : 1),
                  c.cancel ? kCancelled : QStringList{"-------ERROR FOUND: ANALYSIS NOT COMPLETED ------"})
            << Status().join('\n').toStdString();

        EXPECT_TRUE(v.isVisible());
        EXPECT_TRUE(v.File1->Visible());
        EXPECT_TRUE(v.MnuViews_IGP->Visible());
        if (c.graphsDeleted) {
            // The map frames are gone: neither their item nor their slider is offered, and
            // the frame on show has given way to no graph.
            EXPECT_FALSE(v.MapofIGPs1->Visible());
            EXPECT_TRUE(v.ToolBar1->isHidden());
            EXPECT_EQ(VisibleSlider(), 0);
            EXPECT_EQ(v.Caption(), "No graph: img/QV_MT_IGP_1.bmp was deleted by a run that stopped");
            EXPECT_TRUE(v.Img->Picture().Empty());
            // Nothing else is left to check once the view has gone.
            continue;
        }
        // The run stopped before the old images were deleted, so the viewer is left just as it
        // was.
        EXPECT_TRUE(v.MapofIGPs1->Visible());
        EXPECT_FALSE(v.ToolBar1->isHidden());
        EXPECT_EQ(VisibleSlider(), 1);
        EXPECT_EQ(v.TrackBar1->Max(), 2);
        EXPECT_EQ(v.Caption(), "IGP Monitoring Status");
        EXPECT_EQ(v.Img->Picture().Image(), graph);
    }
    // A run that reaches its results offers the map item again.
    StandIn("Tarsel_download", goodList);
    ui_.inDialog = Choose(true, false, false);
    // A single map frame, which is enough to bring the map item back.
    ModuleWrites({"QV_MT_IGP_1.bmp"});
    MainFrm->BtnIGPs->click();
    EXPECT_TRUE(v.MapofIGPs1->Visible());
    EXPECT_EQ(v.Caption(), "IGP Monitoring Status");
}

} // namespace
