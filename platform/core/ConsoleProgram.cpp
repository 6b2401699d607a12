/*
 * Sets up off-screen drawing with Qt's messages dropped, and can point standard error at
 * /dev/null.
 */
#include "platform/core/ConsoleProgram.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

void DropQtMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void PrepareOffscreenConsoleProgram()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtMessages);
}

void DropStandardError()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    // Output still buffered for standard error goes to the old target before the swap, not to
    // /dev/null.
    std::fflush(stderr);
    ::dup2(null, STDERR_FILENO);
    if (null != STDERR_FILENO) // standard error was closed and /dev/null took its place
        ::close(null);
}

} // namespace qv
