#include "launchers/ProcessList.h"

#include "platform/gui/Controls.h"

namespace qv::runs {

QString ProcessPeriodLine(const QString &fromYear, const QString &fromDay, const QString &fromHour,
                          const QString &toYear, const QString &toDay, const QString &toHour)
{
    return QStringLiteral("process-interval=") + fromYear + u' ' + fromDay + u' ' + fromHour +
           QStringLiteral(" 00 00 ") + toYear + u' ' + toDay + u' ' + toHour + QStringLiteral(" 00 00");
}

void WriteProcessList(qv::ListBox &hidden, const QString &folder, const QStringList &lines)
{
    qv::StringList &items = hidden.Items();
    items.Clear();
    for (const QString &line : lines)
        items.Add(line);
    items.SaveToFileAtomic(folder + QStringLiteral("/process.lst"));
    items.Clear();
}

} // namespace qv::runs
