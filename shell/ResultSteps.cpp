#include "shell/ResultSteps.h"

#include "platform/core/FileNames.h"
#include "platform/core/FileWrite.h"
#include "platform/image/Bitmap.h"
#include "platform/image/GraphNotice.h"
#include "shell/Settings.h"
#include "shell/QVMainForm.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include "shell/ThreadConsole.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

QString NoticeText()
{
    return InstallationSetting(QStringLiteral("NoticeText"), kDefaultNoticeText, IsNonEmpty);
}

namespace {

// The tool bar of the IGP series and its three sliders.
std::array<QWidget *, 4> SliderControls(TFrmViewer *viewer)
{
    return {viewer->ToolBar1, viewer->TrackBar1, viewer->TrackBar2, viewer->TrackBar3};
}

void HideSliders(TFrmViewer *viewer)
{
    for (QWidget *control : SliderControls(viewer))
        control->hide();
}

} // namespace

void TMainFrm::HideViewerMenus()
{
    TFrmViewer *v = FrmViewer;
    // Each is remembered as it was, for a run that stops before its results.
    hiddenViewerMenus_.clear();
    hiddenViewerControls_.clear();
    runDeleted_.clear();
    for (qv::MenuItem *menu : {v->File1, v->MnuViews_Dist, v->MnuViews_UDRE, v->MnuViews_Gap,
                               v->MnuViews_Refresh, v->MnuViews_Monitor, v->MnuViews_IGP}) {
        hiddenViewerMenus_.emplace_back(menu, menu->Visible());
        menu->SetVisible(false);
    }
    for (QWidget *control : SliderControls(v))
        hiddenViewerControls_.emplace_back(control, !control->isHidden());
    HideSliders(v);
}

void TMainFrm::RestoreViewerMenus()
{
    for (const auto &[menu, visible] : hiddenViewerMenus_)
        menu->SetVisible(visible);
    for (const auto &[control, visible] : hiddenViewerControls_)
        control->setVisible(visible);
    hiddenViewerMenus_.clear();
    hiddenViewerControls_.clear();
    // The menus given back must not offer graphs the run deleted before it stopped, nor
    // show one of them.
    if (FrmViewer)
        FrmViewer->ForgetDeletedGraphs(runDeleted_, QStringLiteral("a run that stopped"));
    runDeleted_.clear();
}

void TMainFrm::MakeMenuInvisible()
{
    TFrmViewer *v = FrmViewer;
    // The run has reached its results: what it hid is not given back.
    hiddenViewerMenus_.clear();
    hiddenViewerControls_.clear();
    runDeleted_.clear();
    v->ShowFixedGraphItems();
    v->File1->SetVisible(true);
    for (const TFrmViewer::ViewMenu &view : v->ViewMenus())
        view.menu->SetVisible(false);
    for (const TFrmViewer::ViewMenu &view : v->ViewMenus())
        view.fit->SetChecked(false);
    // Unticked is unfitted: a picture an earlier run left stretched would squeeze or blow up
    // this run's graphs under an unticked toggle.
    v->Img->SetStretch(false);
    v->HorzScrollBar.SetPosition(0);
    v->VertScrollBar.SetPosition(0);
    HideSliders(v);
    // Back to the normal state first: a maximised window would keep its size.
    v->setWindowState(v->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    v->SetWindowSize(800, 600);
    v->SetCentered(true);
}

namespace {

// Relative to the current directory: its name as QDir gives it may have lost bytes.
const QByteArray kImageFolder = QByteArrayLiteral("img/");

// A wildcard matches as QDir's listings match it: case-insensitively. A name that is not
// valid UTF-8 is matched with U+FFFD for each stray byte.
bool Matches(const QStringList &patterns, const QByteArray &name)
{
    return !patterns.isEmpty() && QDir::match(patterns, QFile::decodeName(name));
}

// The names in img that match one of patterns and none of spared. Throws FolderListError
// when img is there and cannot be listed: nothing can then be said to be cleared.
std::vector<QByteArray> MatchingNames(const QStringList &patterns, const QStringList &spared)
{
    std::vector<QByteArray> names;
    for (QByteArray &name : qv::ListFolderEntryNames(kImageFolder, QStringLiteral("img")))
        if (Matches(patterns, name) && !Matches(spared, name))
            names.push_back(std::move(name));
    return names;
}

QStringList TemporaryPatterns(const QStringList &patterns)
{
    QStringList temporaries;
    for (const QString &pattern : patterns)
        temporaries << qv::WriteTemporaryPattern(pattern);
    return temporaries;
}

// Deletes img/<name>. One that is gone already is no failure; one that stays (a folder, say)
// is added to kept as "img/<name>: <reason>".
void DeleteImageEntry(const QByteArray &name, QStringList &kept, QSet<QString> *deleted)
{
    const QString shown = qv::ReadableFileName(name);
    if (::unlink((kImageFolder + name).constData()) == 0) {
        if (deleted)
            deleted->insert(shown);
    } else if (errno != ENOENT) {
        kept << QStringLiteral("img/") + shown + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }
}

} // namespace

QList<QByteArray> ImageFolderEntries(const QString &pattern, const QStringList &spared)
{
    QList<QByteArray> paths;
    for (const QByteArray &name : MatchingNames({pattern}, spared))
        paths << kImageFolder + name;
    return paths;
}

QStringList DeleteImageEntries(const QString &pattern, const QStringList &spared, QSet<QString> *deleted)
{
    QStringList kept;
    // The entries and the temporaries of their writes, from one listing: a name that
    // matches both is deleted once.
    const QStringList patterns{pattern}, temporaries = TemporaryPatterns(patterns),
                      sparedTemporaries = TemporaryPatterns(spared);
    std::vector<QByteArray> names;
    for (QByteArray &name : qv::ListFolderEntryNames(kImageFolder, QStringLiteral("img")))
        if ((Matches(patterns, name) && !Matches(spared, name)) ||
            (Matches(temporaries, name) && !Matches(sparedTemporaries, name)))
            names.push_back(std::move(name));
    for (const QByteArray &name : names)
        DeleteImageEntry(name, kept, deleted);
    return kept;
}

QStringList DeleteImageFileAndTemporaries(const QString &fileName, QSet<QString> *deleted)
{
    QStringList kept;
    const QByteArray name = QFile::encodeName(fileName);
    for (const QByteArray &entry : qv::ListFolderEntryNames(kImageFolder, QStringLiteral("img")))
        if (qv::IsWriteTemporaryOf(entry, name))
            DeleteImageEntry(entry, kept, deleted);
    DeleteImageEntry(name, kept, deleted);
    return kept;
}

QStringList DeleteConvertedImageEntries(const QString &pattern, const QStringList &spared)
{
    // An image the converter could not copy stays: it is the only form of that graph.
    QStringList kept;
    struct stat copy;
    for (const QByteArray &path : ImageFolderEntries(pattern, spared))
        if (::stat((path + ".bmp").constData(), &copy) == 0)
            DeleteImageEntry(path.mid(kImageFolder.size()), kept, nullptr);
    return kept;
}

QStringList TMainFrm::DeleteImages(const QString &pattern, const QStringList &spared)
{
    QSet<QString> deleted;
    const QStringList kept = DeleteImageEntries(pattern, spared, &deleted);
    GraphsDeleted(deleted);
    return kept;
}

QStringList TMainFrm::DeleteImageFile(const QString &fileName)
{
    QSet<QString> deleted;
    const QStringList kept = DeleteImageFileAndTemporaries(fileName, &deleted);
    GraphsDeleted(deleted);
    return kept;
}

void TMainFrm::GraphsDeleted(const QSet<QString> &deleted)
{
    runDeleted_ += deleted;
    // The viewer may be open while the module works: it stops offering them at once.
    if (FrmViewer)
        FrmViewer->HideItemsOfDeletedGraphs(deleted);
}

bool TMainFrm::ConvertImages(const QStringList &own, const QStringList &spared)
{
    const QString previous = QDir::currentPath();
    // Without an image folder nothing is converted: the converter is never looked for
    // anywhere else.
    if (!QDir::setCurrent(previous + QStringLiteral("/img")))
        return true;
    struct Back {
        QString folder;
        ~Back() { QDir::setCurrent(folder); }
    } back{previous};
    // A graph of the run that it could not convert is lost to the run. It converts every
    // image of img: another analysis's that fails is named in its lines, and the run goes on.
    const int first = Status->Lines().Count();
    const QString program = QDir::currentPath() + QStringLiteral("/Pixmorph");
    if (!RunChild(program, {}, ExitStatus::Ignored))
        return false;
    const QStringList lost = ImagesNotConverted(Status->Lines().Strings().mid(first), QDir::currentPath());
    QStringList ownLost;
    for (const QString &image : lost) {
        const QString name = image.mid(image.startsWith(QStringLiteral("img/")) ? 4 : 0);
        if (!name.contains(u'/') && QDir::match(own, name) && !(spared.size() && QDir::match(spared, name)))
            ownLost << image;
    }
    QString failure;
    if (!ownLost.isEmpty())
        failure = kErrorMarker + QStringLiteral(" Pixmorph could not convert ") + ownLost.join(QStringLiteral(", "));
    else if (lost.isEmpty())
        failure = AbnormalEndLine(program, lastChildEnd_, true);
    if (failure.isEmpty())
        return true;
    Status->Lines().Add(failure);
    Status->Lines().Add(QString());
    SetErrorFlag(true);
    return false;
}

QStringList ImagesNotConverted(const QStringList &lines, const QString &imageFolder)
{
    const QString converting = QStringLiteral("Converting ");
    const QString failed = kErrorMarker + QStringLiteral(" Cannot convert ");
    const QString inFolder = imageFolder + u'/';
    QStringList names;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(failed))
            continue;
        // The name is the one its "Converting" line gave: a name may hold ": " itself.
        QString name;
        if (i > 0 && lines[i - 1].startsWith(converting)) {
            name = lines[i - 1].mid(converting.size());
            if (!lines[i].startsWith(failed + name + u':'))
                name.clear();
        }
        if (name.isEmpty())
            name = lines[i].mid(failed.size()).section(QStringLiteral(": "), 0, 0);
        if (name.startsWith(inFolder))
            name = QStringLiteral("img/") + name.mid(inFolder.size());
        names << name;
    }
    return names;
}

void TMainFrm::StampNotice(const QString &fileName)
{
    if (!AddCopyright || !FrmViewer)
        return;
    const QString path = ImagePath(fileName);
    // A graph the module did not write is no failure of the stamp: the steps that follow say
    // what is missing.
    if (!QFileInfo::exists(path))
        return;
    // The work image lets go of the graph once it is stamped, or could not be: the viewer
    // then holds the one picture of the largest graph (256 MB), not a second beside it.
    ImageControl *canvas = AddCopyright->TempImage;
    struct Release {
        ImageControl *canvas;
        ~Release() { canvas->Clear(); }
    } release{canvas};
    try {
        canvas->LoadFromFile(path);
        // Painted where it was read, without a copy. Indexed bitmaps cannot be painted on; a
        // fixed pixel size keeps the text the same whatever resolution the file states.
        QImage image = std::move(canvas->Picture().Image());
        image.convertTo(QImage::Format_RGB32);
        {
            QPainter painter(&image);
            QFont font = painter.font();
            font.setPixelSize(qv::notice::kPixelSize);
            font.setStyleStrategy(QFont::NoAntialias);
            painter.setFont(font);
            painter.setPen(QColor(0, 0, 255));
            painter.setBackgroundMode(Qt::TransparentMode);
            const QPoint topLeft(qv::notice::kLeft, FrmViewer->Img->Height() - qv::notice::kRise);
            painter.drawText(QRect(topLeft, QSize(image.width() + 1000, 1000)),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, NoticeText());
        }
        // Written whole or not at all: a graph that cannot be saved stays as it was. The
        // bytes are those of Qt's BMP writer, encoded a part at a time beside the picture.
        qv::SaveBitmapFileInParts(image, path, qv::AtLink::Replace);
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("cannot stamp the notice onto img/%1: %2")
                                     .arg(fileName, QString::fromLocal8Bit(e.what()))
                                     .toStdString());
    }
}

void TMainFrm::ShowFirstGraph(const QString &fileName, const QString &caption)
{
    // No graph is a run's possible outcome (an hour without the messages it needs); a graph
    // that is there and cannot be shown is a failure of the run.
    if (!QFileInfo::exists(ImagePath(fileName))) {
        ReportNoResults();
        return;
    }
    try {
        FrmViewer->ShowGraph(fileName, caption);
    } catch (const std::exception &e) {
        throw std::runtime_error(QStringLiteral("cannot show img/%1: %2")
                                     .arg(fileName, QString::fromLocal8Bit(e.what()))
                                     .toStdString());
    }
    FrmViewer->Show();
    Status->Lines().Add(QString());
    Status->Lines().Add(QStringLiteral("GRAPHICAL OUTPUT FULLY PRODUCED."));
    Status->Lines().Add(QString());
}

void TMainFrm::ReleaseViewerGraph()
{
    // The viewer may be open under this run's View menu: neither the graph of the analysis
    // shown before nor its caption may pass for this run's.
    if (!FrmViewer)
        return;
    FrmViewer->ClearGraph(RunName);
}

void TMainFrm::ReportNoResults()
{
    ReleaseViewerGraph();
    Status->Lines().Add(QString());
    Status->Lines().Add(QStringLiteral("------- ERROR IN PROCESSING MESSAGES. NO RESULTS ARE PLOTTED --------"));
    Status->Lines().Add(QString());
}

void TMainFrm::ClearallPreviousResults1Click(QObject *)
{
    try {
        QSet<QString> deleted;
        QStringList kept;
        QString unlisted;
        try {
            kept = DeleteImageEntries(QStringLiteral("*.bmp"), {}, &deleted);
            kept += DeleteImageEntries(QStringLiteral("*.avi"), {}, &deleted);
        } catch (const qv::FolderListError &e) {
            unlisted = QString::fromLocal8Bit(e.what());
        }
        // The viewer offers none of them any more, nor shows one, nor a graph never drawn.
        if (FrmViewer) {
            FrmViewer->ForgetDeletedGraphs(deleted, QStringLiteral("Clear all Previous Results"));
            FrmViewer->HideItemsOfAbsentGraphs();
        }
        const QString rule(42, u'-');
        Status->Lines().Add(QString());
        Status->Lines().Add(rule);
        if (!unlisted.isEmpty()) {
            Status->Lines().Add(kErrorMarker + u' ' + unlisted);
            Status->Lines().Add(QStringLiteral("Previous results NOT cleared"));
        } else if (kept.isEmpty()) {
            Status->Lines().Add(QStringLiteral("Cleared all Previous results"));
        } else {
            for (const QString &entry : kept)
                Status->Lines().Add(kErrorMarker + QStringLiteral(" cannot delete ") + entry);
            Status->Lines().Add(
                QStringLiteral("Previous results NOT cleared: %1 file(s) of img could not be deleted").arg(kept.size()));
        }
        Status->Lines().Add(rule);
        Status->Lines().Add(QString());
    } catch (...) {
    }
}
