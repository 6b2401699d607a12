// The analysis runs of the main window: the services of the run engine done by the main
// window, the viewer and the child runner, and the handlers bound to the tool buttons and
// Analysis menu items.
#include "launchers/AnalysisRun.h"
#include "shell/QVMainForm.h"
#include "shell/WorkForms.h"
#include "viewer/FormViewer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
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
    void SetErrorFlag(bool value) override { m_.SetErrorFlag(value); }
    bool ValidatePeriod() override { return m_.ValidatePeriod(); }
    void DeleteImages(const QString &pattern) override { m_.DeleteImages(pattern); }
    void WriteDownloadConfig() override { m_.WriteDownloadConfig(); }
    void RunDownload() override { m_.RunDownload(); }
    bool DownloadFailed() override { return m_.DownloadFailed(); }
    void AddStatus(const QString &line) override { m_.Status->Lines().Add(line); }
    void RunModule(const QString &program, const QStringList &arguments) override
    {
        m_.RunChild(QDir::currentPath() + u'/' + program, arguments);
    }
    bool ErrorFound() override { return m_.ErrorFound(); }
    void ProcessMessages() override { QApplication::processEvents(); }
    void ConvertImages() override { m_.ConvertImages(); }
    void ShowPleaseWait() override
    {
        PleaseWait = new TPleaseWait(&m_);
        PleaseWait->show();
        QApplication::processEvents();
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

private:
    TMainFrm &m_;
};

} // namespace

void TMainFrm::RunAnalysis(const QString &handler)
{
    const RunRow *row = FindRun(handler);
    if (!row)
        throw std::logic_error("no analysis run " + handler.toStdString());
    MainWindowServices services(*this);
    ExecuteRun(*row, services);
}

void TMainFrm::BtnUDREClick(QObject *) { RunAnalysis(QStringLiteral("BtnUDREClick")); }
void TMainFrm::BtnMonitorClick(QObject *) { RunAnalysis(QStringLiteral("BtnMonitorClick")); }
void TMainFrm::BtnLTCClick(QObject *) { RunAnalysis(QStringLiteral("BtnLTCClick")); }

void TMainFrm::BindAnalysisRuns()
{
    const struct {
        const char *handler;
        void (TMainFrm::*click)(QObject *);
    } handlers[] = {
        {"BtnUDREClick", &TMainFrm::BtnUDREClick},
        {"BtnMonitorClick", &TMainFrm::BtnMonitorClick},
        {"BtnLTCClick", &TMainFrm::BtnLTCClick},
    };
    for (const auto &h : handlers) {
        const RunRow *row = FindRun(QLatin1String(h.handler));
        auto *button = row ? findChild<qv::SpeedButton *>(row->button) : nullptr;
        auto *item = row ? findChild<QAction *>(row->menuItem) : nullptr;
        if (!button || !item)
            throw std::logic_error(std::string("cannot bind ") + h.handler);
        const qv::NotifyEvent click = [this, f = h.click](QObject *sender) { (this->*f)(sender); };
        button->OnClick = click;
        qv::BindClick(item, click);
    }
}
