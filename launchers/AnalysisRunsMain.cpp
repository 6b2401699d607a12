// The analysis runs of the main window: the services of the run engine done by the main
// window, the viewer and the child runner, and the handlers bound to the tool buttons and
// Analysis menu items.
#include "launchers/AnalysisRun.h"
#include "launchers/ProcessList.h"
#include "shell/QVMainForm.h"
#include "shell/ResultSteps.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include "platform/core/StrToInt.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <optional>
#include <stdexcept>

namespace {

using namespace qv::runs;

qv::MenuItem &ViewerItem(const QString &name)
{
    qv::MenuItem *item = FrmViewer->Menu->Find(name);
    if (!item)
        throw std::logic_error("the viewer has no menu item " + name.toStdString());
    return *item;
}

class MainWindowServices : public RunServices {
public:
    explicit MainWindowServices(TMainFrm &main) : m_(main) {}

    void HideViewerMenus() override { m_.HideViewerMenus(); }
    void RestoreViewerMenus() override { m_.RestoreViewerMenus(); }
    void SetErrorFlag(bool value) override { m_.SetErrorFlag(value); }
    bool ValidatePeriod() override { return m_.ValidatePeriod(); }
    QStringList DeleteImages(const QString &pattern, const QStringList &spared) override
    {
        return m_.DeleteImages(pattern, spared);
    }
    void WriteDownloadConfig() override { m_.WriteDownloadConfig(); }
    void RunDownload() override
    {
        RunStart();
        downloadRan_ = m_.RunDownload();
    }
    // A tool that could not start or crashed has said so; its list, if any, is not judged.
    bool DownloadFailed() override { return !downloadRan_ || m_.DownloadFailed(); }
    void AddStatus(const QString &line) override { m_.Status->Lines().Add(line); }
    void RunModule(const QString &program, const QStringList &arguments) override
    {
        m_.RunChild(QDir::currentPath() + u'/' + program, arguments);
    }
    bool ErrorFound() override { return m_.ErrorFound(); }
    // Events served here may close the main window: the run then ends (AbortRunIfClosing).
    void ProcessMessages() override
    {
        QApplication::processEvents();
        m_.AbortRunIfClosing();
    }
    bool ConvertImages(const QStringList &own, const QStringList &spared) override
    {
        return m_.ConvertImages(own, spared);
    }
    void ShowPleaseWait() override
    {
        PleaseWait = new TPleaseWait(&m_);
        PleaseWait->show();
        QApplication::processEvents();
        m_.AbortRunIfClosing();
    }
    void FreePleaseWait() override
    {
        delete PleaseWait;
        PleaseWait = nullptr;
    }
    void MakeMenuInvisible() override { m_.MakeMenuInvisible(); }
    void ShowViewMenu(const QString &menu, QSize box) override
    {
        ViewerItem(menu).SetVisible(true);
        FrmViewer->Img->SetWidth(box.width());
        FrmViewer->Img->SetHeight(box.height());
        FrmViewer->HorzScrollBar.SetVisible(true);
        FrmViewer->VertScrollBar.SetVisible(true);
        FrmViewer->HorzScrollBar.SetRange(box.width());
        FrmViewer->VertScrollBar.SetRange(box.height());
    }
    void SetItemVisible(const QString &item, bool visible) override { ViewerItem(item).SetVisible(visible); }
    void SetItemChecked(const QString &item, bool checked) override { ViewerItem(item).SetChecked(checked); }
    bool GraphExists(const QString &fileName) override { return QFileInfo::exists(ImagePath(fileName)); }
    void StampNotice(const QString &fileName) override { m_.StampNotice(fileName); }
    void ShowFirstGraph(const QString &fileName, const QString &caption) override
    {
        m_.ShowFirstGraph(fileName, caption);
    }
    QStringList DeleteImageFile(const QString &fileName) override { return m_.DeleteImageFile(fileName); }
    void ReportNoResults() override { m_.ReportNoResults(); }
    void ReleaseViewerGraph() override { m_.ReleaseViewerGraph(); }
    QStringList DeleteConvertedImages(const QString &pattern, const QStringList &spared) override
    {
        return DeleteConvertedImageEntries(pattern, spared);
    }
    // Source: TempImage of AddCopyright, sized to the module's graph, which lets go of it
    // once the crop is done; target: the canvas of TempImage1 of Imagecopy, which keeps its
    // bitmap from one crop to the next.
    void CropGraph(const GraphCrop &crop) override
    {
        const QString path = ImagePath(crop.fileName);
        ImageControl *source = AddCopyright->TempImage;
        struct Release {
            ImageControl *source;
            ~Release() { source->Clear(); }
        } release{source};
        source->LoadFromFile(path);
        const QImage &graph = source->Picture().Image();
        const QRect kept = graph.rect().marginsRemoved(crop.cut);
        // Nothing would be left of it: saving the work image would put an older graph
        // in its place.
        if (kept.isEmpty())
            throw std::runtime_error(QStringLiteral("The graph %1 is too small to be cropped.")
                                         .arg(QDir::toNativeSeparators(path))
                                         .toStdString());
        ImageControl *target = Imagecopy->TempImage1;
        {
            QPainter painter(&target->Canvas());
            painter.drawImage(QRect(QPoint(0, 0), crop.size), graph, kept);
        }
        target->PictureChanged();
        target->Picture().SaveToFile(path, qv::AtLink::Replace);
    }
    QString CurrentFolder() override { return QDir::currentPath(); }
    void SetCurrentFolder(const QString &folder) override { QDir::setCurrent(folder); }
    QWidget *DialogOwner() override { return &m_; }
    int ShowModal(qv::Form &dialog) override { return dialog.ShowModal(); }
    QString ProcessPeriodLine() override
    {
        // The Last modes analyse the hours the download fetches, not the disabled fields.
        std::optional<PeriodFields> last;
        if (m_.Last->Checked())
            last = LastHoursPeriod(qv::TryStrToInt(m_.Nh->Text()).value_or(0), RunStart());
        else if (m_.LastDay->Checked())
            last = LastHoursPeriod(24, RunStart());
        if (last)
            return qv::runs::ProcessPeriodLine(*last);
        return qv::runs::ProcessPeriodLine(m_.Y0->Text(), m_.D0->Text(), m_.HH0->Text(), m_.Y1->Text(),
                                           m_.D1->Text(), m_.HH1->Text());
    }
    void WriteProcessList(qv::ListBox &hidden, const QString &folder, const QStringList &lines) override
    {
        qv::runs::WriteProcessList(hidden, folder, lines);
    }

private:
    // The moment the run's period is taken: when it first needs it (writing process.lst or
    // starting the download), and then the same for the rest of the run, so that the file
    // holds the hours the download covers.
    const QDateTime &RunStart()
    {
        if (!start_.isValid())
            start_ = QDateTime::currentDateTimeUtc();
        return start_;
    }

    TMainFrm &m_;
    QDateTime start_;
    bool downloadRan_ = true;
};

// "&Long Term Correction Analysis ..." reads "Long Term Correction Analysis".
QString AnalysisName(const QString &menuCaption)
{
    QString name;
    for (qsizetype i = 0; i < menuCaption.size(); ++i) {
        if (menuCaption[i] == u'&' && ++i == menuCaption.size())
            break;
        name += menuCaption[i];
    }
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}

} // namespace

void TMainFrm::RunAnalysis(const QString &handler)
{
    const RunRow *row = FindRun(handler);
    if (!row)
        throw std::logic_error("no analysis run " + handler.toStdString());
    // One run at a time: a click that reaches a handler while a run works (served between
    // its steps) is dropped.
    if (RunUnderWay())
        return;
    const QAction *item = findChild<QAction *>(row->menuItem);
    RunName = item ? AnalysisName(item->text()) : QString();
    // The controls that start a run stay disabled from the click to the run's last line.
    DisableControls();
    struct EndOfRun {
        TMainFrm &form;
        ~EndOfRun()
        {
            form.RunName.clear();
            // Clicks and keys that came while the run worked reach the disabled controls
            // now and go: none of them starts a run once the run has ended. A close of the
            // window meanwhile is served too, and ends the program as usual.
            if (!form.Closing())
                QApplication::processEvents();
            form.EnableControls();
        }
    } end{*this};
    MainWindowServices services(*this);
    ExecuteRun(*row, services);
}

void TMainFrm::BindAnalysisRuns()
{
    for (const RunRow &row : RunTable()) {
        auto *button = findChild<qv::SpeedButton *>(row.button);
        auto *item = findChild<QAction *>(row.menuItem);
        if (!button || !item)
            throw std::logic_error("cannot bind " + row.handler.toStdString());
        const qv::NotifyEvent click = [this, handler = row.handler](QObject *) { RunAnalysis(handler); };
        button->OnClick = click;
        qv::BindClick(item, click);
    }
}
