#include "platform/core/StringList.h"
#include "shell/QVMainForm.h"
#include "shell/Settings.h"
#include "shell/ThreadConsole.h"

#include <QFile>
#include <QDir>

namespace {

const QString kDownloadList = QStringLiteral("downloaded.lst");
const QString kDownloadTool = QStringLiteral("Tarsel_download");

} // namespace

void TMainFrm::WriteDownloadConfig()
{
    qv::StringList &items = SelectedPRN->Items();
    // Emptied again also when the write fails, so a later write never adds to old lines.
    struct Empty {
        qv::StringList &items;
        ~Empty() { items.Clear(); }
    } empty{items};
    items.Clear();
    items.Add(MessageServerAddress());
    items.Add(PRNComboBox->Text());
    items.Add(QStringLiteral("0"));
    // A settings file: a link at its name (the user's own file) is written through.
    items.SaveToFileAtomic(kDownloadConfigFile, qv::AtLink::Follow);
}

QString TMainFrm::BuildPeriodArgument()
{
    if (Last->Checked())
        return QStringLiteral("LAST ") + Nh->Text();
    if (LastDay->Checked())
        return QStringLiteral("LASTDAY");
    return QStringLiteral("PERIOD ") + Y0->Text() + u' ' + D0->Text() + u' ' + HH0->Text() + u' ' + Y1->Text() +
           u' ' + D1->Text() + u' ' + HH1->Text();
}

bool TMainFrm::RunDownload()
{
    // A list left by an earlier download must not be judged as this one's: without it a
    // tool that cannot start, or ends without writing, fails the run.
    QFile list(kDownloadList);
    if (list.exists() && !list.remove()) {
        Status->Lines().Add(kErrorMarker + QStringLiteral(" cannot remove the earlier ") + kDownloadList + QStringLiteral(": ") +
                            list.errorString());
        SetErrorFlag(true);
    }
    // The tool's list says whether it worked, not its exit status.
    return RunChild(QDir::currentPath() + u'/' + kDownloadTool,
                    BuildPeriodArgument().split(u' ', Qt::SkipEmptyParts), ExitStatus::Ignored);
}

bool TMainFrm::DownloadFailed()
{
    QString first;
    try {
        qv::StringList lines;
        lines.LoadFromFile(kDownloadList);
        if (lines.Count() == 0)
            return NoDownloadList();
        first = lines[0];
    } catch (const std::exception &) {
        return NoDownloadList();
    }
    if (first.contains(kErrorMarker)) {
        // The list's line is the reason shown, whatever the tool printed, and ends the step
        // as every failure's reason does: with an empty line.
        Status->Lines().Add(first);
        Status->Lines().Add(QString());
        return true;
    }
    return false;
}

bool TMainFrm::NoDownloadList()
{
    // A download that already said why it failed (a tool that could not start, say) is
    // not explained twice.
    if (!ErrorFound()) {
        Status->Lines().Add(kErrorMarker + QStringLiteral(" ") + kDownloadList +
                            QStringLiteral(" is missing or empty: no messages to analyse"));
        Status->Lines().Add(QString());
    }
    // The run ends as any failed step does.
    SetErrorFlag(true);
    return true;
}
