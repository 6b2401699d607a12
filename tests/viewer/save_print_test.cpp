// Saving the shown graph as JPEG and printing it.
#include "ViewerFixture.h"
#include "tests/platform_gui/SaveDialogUser.h"

#include <QFile>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

#include <jpeglib.h>

namespace {

struct JpegFacts {
    int width = 0, height = 0, components = 0;
    bool progressive = true;
    int lumaDc = 0, chromaDc = 0; // the first entries of the two quantisation tables
};

JpegFacts Decode(const QByteArray &data)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    JpegFacts facts{int(info.image_width), int(info.image_height), info.num_components, bool(info.progressive_mode),
                    info.quant_tbl_ptrs[0] ? info.quant_tbl_ptrs[0]->quantval[0] : 0,
                    info.quant_tbl_ptrs[1] ? info.quant_tbl_ptrs[1]->quantval[0] : 0};
    jpeg_destroy_decompress(&info);
    return facts;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files written by this process may grow no larger than the limit while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_;
};

class SavePrintTest : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        QImage graph(875, 647, QImage::Format_RGB32);
        graph.fill(Qt::white);
        for (int x = 0; x < 875; ++x)
            graph.setPixelColor(x, x % 647, Qt::blue);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                graph.setPixelColor(x, y, Qt::red);
        ASSERT_TRUE(graph.save("img/QV_MONITOR_PRN001.bmp", "BMP"));
        viewer->File1->SetVisible(true);
        PrepareFitted();
    }
    // A graph shown fitted into a small window: what is saved and printed is the bitmap.
    void PrepareFitted()
    {
        viewer->MnuViews_Monitor->SetVisible(true);
        viewer->PrnItem(1, 3)->SetVisible(true);
        viewer->PrnItem(1, 3)->Click();
        viewer->SetWindowSize(400, 300);
        viewer->FittoWindowMonitor->Click();
        ASSERT_EQ(viewer->Img->size(), QSize(350, 230));
    }
    QStringList FolderEntries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(SavePrintTest, SavedJpegIsTheFullBitmapInBaselineColourAtQuality80)
{
    ui_.saveName = dir_.path() + "/graph.jpg";
    viewer->MnuSaveas->Click();
    EXPECT_EQ(ui_.saveDialogs, QStringList{"JPEG files (*.jpg *.jpeg)|jpg"});
    const QByteArray data = ReadAll(ui_.saveName);
    ASSERT_FALSE(data.isEmpty());
    const JpegFacts facts = Decode(data);
    EXPECT_EQ(facts.width, 875);
    EXPECT_EQ(facts.height, 647);
    EXPECT_EQ(facts.components, 3);
    EXPECT_FALSE(facts.progressive);
    EXPECT_TRUE(data.contains(QByteArray("\xFF\xC0", 2))) << "no baseline frame header";
    // libjpeg's standard tables scaled for quality 80: 16 -> 6 and 17 -> 7.
    EXPECT_EQ(facts.lumaDc, 6);
    EXPECT_EQ(facts.chromaDc, 7);
    // The picture survives the trip: the red corner is still red.
    QImage back;
    ASSERT_TRUE(back.loadFromData(data, "JPG"));
    EXPECT_GT(back.pixelColor(20, 20).red(), 200);
    EXPECT_LT(back.pixelColor(20, 20).green(), 80);
    EXPECT_EQ(QDir::currentPath(), dir_.path());
    EXPECT_EQ(StatusLines(), QStringList{});
}

// The program's own save dialog, in place of the recording stand-in.
struct RealSaveDialog : RecordingInterface {
    QString PromptSaveFileName(const QString &filter, const QString &defaultExtension) override
    {
        return qv::UserInterface::PromptSaveFileName(filter, defaultExtension);
    }
};

TEST_F(SavePrintTest, SavedJpegGetsTheJpegExtensionUnlessItsNameEndsInOne)
{
    const struct {
        const char *typed, *saved;
    } cases[] = {
        {"graph.png", "graph.png.jpg"}, {"graph.bmp", "graph.bmp.jpg"}, {"graph", "graph.jpg"},
        {"graph.jpg", "graph.jpg"},     {"graph.JPEG", "graph.JPEG"},
    };
    RealSaveDialog dialog;
    qv::ScopedUserInterface scoped(dialog);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = dir_.path() + "/" + c.typed, saved = dir_.path() + "/" + c.saved;
        {
            SaveDialogUser user({typed});
            viewer->MnuSaveas->Click();
        }
        const QByteArray data = ReadAll(saved);
        ASSERT_TRUE(data.startsWith("\xFF\xD8\xFF")) << "no JPEG data in " << c.saved;
        EXPECT_EQ(Decode(data).width, 875);
        if (typed != saved) {
            EXPECT_FALSE(QFile::exists(typed));
        }
        QFile::remove(saved);
    }
    EXPECT_TRUE(dialog.messages.isEmpty());
    EXPECT_EQ(StatusLines(), QStringList{});
}

TEST_F(SavePrintTest, CancelledOrEmptySaveWritesNothing)
{
    ui_.saveName.clear();
    viewer->MnuSaveas->Click();
    EXPECT_EQ(ui_.saveDialogs.size(), 1);

    // Without a picture the dialog does not even open.
    delete FrmViewer;
    FrmViewer = viewer = new TFrmViewer(nullptr);
    ui_.saveName = dir_.path() + "/graph.jpg";
    viewer->MnuSaveas->Click();
    EXPECT_EQ(ui_.saveDialogs.size(), 1);
    EXPECT_FALSE(QFile::exists(ui_.saveName));
    EXPECT_TRUE(ui_.errors.isEmpty());
    EXPECT_EQ(StatusLines(), QStringList{});
}

TEST_F(SavePrintTest, FailedSaveIsReportedInStatusAndKeepsAnExistingFile)
{
    ui_.saveName = dir_.path() + "/no such folder/graph.jpg";
    viewer->MnuSaveas->Click();
    EXPECT_EQ(StatusLines(), QStringList{"Failed to write JPEG image (disk full?)"});

    // A full disk half way: the old file stays whole and no temporary file is left behind.
    ui_.saveName = dir_.path() + "/old.jpg";
    QFile old(ui_.saveName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content");
    old.close();
    {
        FileSizeLimit limit(100);
        viewer->MnuSaveas->Click();
    }
    EXPECT_EQ(ReadAll(ui_.saveName), "old content");
    EXPECT_EQ(FolderEntries(), QStringList{"old.jpg"});
    EXPECT_EQ(StatusLines(),
              (QStringList{"Failed to write JPEG image (disk full?)", "Failed to write JPEG image (disk full?)"}));
    EXPECT_TRUE(ui_.errors.isEmpty());
}

TEST(PrintTargetSize, KeepsTheAspectAndFillsPageWidthOrHeight)
{
    const struct {
        QSize graph, page, target;
    } cases[] = {
        {{875, 647}, {4800, 6000}, {4800, 3549}}, // portrait: page width
        {{875, 647}, {6000, 4800}, {6491, 4800}}, // landscape: page height
        {{875, 647}, {4800, 4800}, {6491, 4800}}, // square goes by the height
        {{2000, 100}, {1000, 1500}, {1000, 50}},  // wider than the page: scaled down
        {{100, 3000}, {1000, 1500}, {1000, 30000}}, // taller than the page: runs off the bottom
        {{3, 1}, {100000, 200000}, {100000, 33333}}, // no overflow, remainder dropped
        {{0, 0}, {4800, 6000}, {0, 0}},            // no picture: nothing to scale
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrintTargetSize(c.graph, c.page), c.target) << c.graph.width() << "x" << c.graph.height();
}

TEST_F(SavePrintTest, PrintsThePictureToTheChosenPrinter)
{
    ui_.pdfName = dir_.path() + "/page.pdf";
    viewer->Print1->Click();
    EXPECT_EQ(ui_.printDialogs, 1);
    EXPECT_TRUE(ReadAll(ui_.pdfName).startsWith("%PDF"));
    EXPECT_TRUE(ui_.errors.isEmpty());
    EXPECT_EQ(StatusLines(), QStringList{});
    EXPECT_EQ(viewer->Img->size(), QSize(350, 230));
}

TEST_F(SavePrintTest, CancelledOrFailedPrint)
{
    ui_.pdfName = dir_.path() + "/page.pdf";
    ui_.printAccepted = false;
    viewer->Print1->Click();
    EXPECT_FALSE(QFile::exists(ui_.pdfName));

    // A printer that cannot be opened ends in the error box, not in the memo.
    ui_.printAccepted = true;
    ui_.pdfName = dir_.path() + "/no such folder/page.pdf";
    viewer->Print1->Click();
    EXPECT_EQ(ui_.errors.size(), 1);
    EXPECT_EQ(StatusLines(), QStringList{});

    // Nothing shown: no dialog, nothing printed.
    delete FrmViewer;
    FrmViewer = viewer = new TFrmViewer(nullptr);
    ui_.pdfName = dir_.path() + "/page.pdf";
    viewer->Print1->Click();
    EXPECT_EQ(ui_.printDialogs, 2);
    EXPECT_FALSE(QFile::exists(ui_.pdfName));
}

} // namespace
