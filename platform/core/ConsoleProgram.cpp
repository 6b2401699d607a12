#include "platform/core/ConsoleProgram.h"

#include <QByteArray>
#include <QtGlobal>

namespace qv {

namespace {

void DropQtMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void PrepareOffscreenConsoleProgram()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtMessages);
}

} // namespace qv
