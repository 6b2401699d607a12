// Tarsel_download: fetches the messages of a period from the local message archive.
#include "standins/download/TarselDownload.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return tarsel::Run(app.arguments().mid(1), QDateTime::currentDateTimeUtc(), stdout);
}
