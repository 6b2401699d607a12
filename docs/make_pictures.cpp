// qv_make_doc_pictures: draws the pictures of the Help documents with the program itself.
// In a scratch working folder it writes a few fixed hours of the sample broadcast, starts
// the four analyses whose modules come with Quorvel from the main window, as a user would,
// and saves the main window, its tool bar with the buttons' names, the viewer with a menu
// open and one graph of each module as PNG files.
// The hours are fixed, so the pictures do not depend on the day of the build.
//
// usage: qv_make_doc_pictures <folder of the built programs> <folder for the pictures>
#include "docs/BuildTool.h"
#include "platform/gui/Application.h"
#include "platform/gui/UserInterface.h"
#include "shell/QVMainForm.h"
#include "shell/Startup.h"
#include "viewer/FormViewer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

namespace {

// The period of every run: PRN120, day 100 of 2024, 05:00 to 06:59 UTC.
const char *const kYear = "2024";
const char *const kDay = "100";
const char *const kFirstHour = "05";
const char *const kLastHour = "06";
const char *const kHours = "2";

[[noreturn]] void Fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

// Nobody sits at the screen of a build: whatever would wait for a person ends the drawing.
class NoPerson : public qv::UserInterface {
public:
    int MessageBox(const QString &text, const QString &, qv::MessageButtons) override { Fail(text); }
    void ShowError(const QString &message) override { Fail(message); }
    int ShowModal(qv::Form &) override { Fail(QStringLiteral("a dialog would wait for a person")); }
    void ShellOpen(const QString &, const std::function<void()> &) override {}
};

void Run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        Fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()));
}

void Save(const QImage &image, const QString &path)
{
    if (image.isNull() || !image.save(path, "PNG"))
        Fail(QStringLiteral("cannot write ") + path);
}

// The first of the graphs of img that matches the wildcard, in name order. When there is
// none, the Status box of the run tells why.
QString FirstGraph(const QString &pattern)
{
    const QStringList names = QDir(QStringLiteral("img")).entryList({pattern}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        Fail(QStringLiteral("no graph ") + pattern + QStringLiteral(" was drawn; the Status box says:\n") +
             MainFrm->Status->Lines().Strings().join(u'\n'));
    return QStringLiteral("img/") + names.first();
}

// The tool bar as the window shows it, each button numbered under it, and below it every
// button again with its number and its name, in two columns. The names are the buttons'
// hints, as resting the mouse on a button shows them; the Availability Map button shows
// none, and the picture says so rather than give it the name it never shows. Drawn at twice
// the size, so that the names stay sharp when the page scales the picture down.
QImage ToolBarPicture(qv::ToolBar &bar)
{
    const std::vector<qv::SpeedButton *> &buttons = bar.Buttons();
    const int rows = int(buttons.size() + 1) / 2;
    constexpr int kWidth = 640, kMargin = 12, kRow = 30, kScale = 2;
    const QImage strip = bar.grab().toImage();
    const int stripLeft = (kWidth - strip.width()) / 2;
    const int legendTop = kMargin + strip.height() + 30;

    QImage picture(kWidth * kScale, (legendTop + rows * kRow + kMargin) * kScale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(kScale, kScale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QFont small = font;
    small.setPixelSize(10);

    painter.setPen(QColor(0xa0, 0xa0, 0xa0));
    painter.drawRect(QRect(stripLeft - 1, kMargin - 1, strip.width() + 1, strip.height() + 1));
    painter.drawImage(QPoint(stripLeft, kMargin), strip);
    painter.setPen(Qt::black);
    painter.setFont(small);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QRect button = buttons[i]->geometry();
        painter.drawText(QRect(stripLeft + button.left(), kMargin + strip.height() + 2, button.width(), 14),
                         Qt::AlignCenter, QString::number(i + 1));
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int column = int(i) / rows, row = int(i) % rows;
        const int left = kMargin + column * (kWidth / 2), top = legendTop + row * kRow;
        painter.setFont(small);
        painter.drawText(QRect(left, top, 20, kRow), Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
        const QImage icon = buttons[i]->grab().toImage();
        painter.drawImage(QPoint(left + 26, top + (kRow - icon.height()) / 2), icon);
        QFont nameFont = font;
        nameFont.setItalic(!buttons[i]->ShowHint());
        painter.setFont(nameFont);
        painter.drawText(QRect(left + 60, top, kWidth / 2 - 60 - kMargin, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                         buttons[i]->ShowHint() ? buttons[i]->Hint() : QStringLiteral("(no name shown)"));
    }
    return picture;
}

// An open menu as the screen shows it: grabbed from its own window.
QImage OpenMenu(QMenu *menu, QAction *active)
{
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(active);
    QApplication::processEvents();
    return menu->grab().toImage();
}

// The viewer with its View menu open and a per-satellite submenu open on the satellite
// shown, inside a drawn frame with the window's title: an off-screen window has no frame,
// and its menus are windows of their own.
QImage ViewerPicture(TFrmViewer &viewer, qv::MenuItem *view, qv::MenuItem *submenu, qv::MenuItem *leaf)
{
    QMenuBar *bar = viewer.MenuBar();
    bar->setActiveAction(view->Action()); // shows the title "View" pressed
    QApplication::processEvents();
    const QImage window = viewer.grab().toImage();
    const QImage viewMenu = OpenMenu(view->Menu(), submenu->Action());
    const QImage leafMenu = OpenMenu(submenu->Menu(), leaf->Action());
    view->Menu()->hide();
    submenu->Menu()->hide();

    constexpr int kTitle = 26, kBorder = 4;
    const QPoint client(kBorder, kTitle);
    const QPoint viewAt =
        client + bar->mapTo(&viewer, bar->actionGeometry(view->Action()).bottomLeft() + QPoint(0, 1));
    const QMenu *viewWidget = view->Menu();
    const QPoint leafAt = viewAt + QPoint(viewWidget->width() - 2,
                                          viewWidget->actionGeometry(submenu->Action()).top() -
                                              submenu->Menu()->actionGeometry(submenu->Menu()->actions().first()).top());

    // A long submenu hangs below the window, as it would on a screen.
    QImage picture(qMax(window.width() + 2 * kBorder, leafAt.x() + leafMenu.width() + kBorder),
                   qMax(window.height() + kTitle + kBorder, leafAt.y() + leafMenu.height() + kBorder),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QRect frame(0, 0, window.width() + 2 * kBorder, window.height() + kTitle + kBorder);
    painter.fillRect(frame, QColor(0x3a, 0x4a, 0x60));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, frame.width() - 90, kTitle), Qt::AlignLeft | Qt::AlignVCenter, viewer.Caption());
    // Minimise, maximise and close boxes.
    painter.setPen(QPen(Qt::white, 1.5));
    const int boxTop = kTitle / 2 - 5;
    const int right = frame.width() - 14;
    painter.drawLine(right - 58, boxTop + 9, right - 48, boxTop + 9);
    painter.drawRect(QRect(right - 34, boxTop, 10, 10));
    painter.drawLine(right - 10, boxTop, right, boxTop + 10);
    painter.drawLine(right - 10, boxTop + 10, right, boxTop);
    painter.drawImage(client, window);
    painter.drawImage(viewAt, viewMenu);
    painter.drawImage(leafAt, leafMenu);
    return picture;
}

void SavePictures(const QString &programs, const QString &out)
{
    for (const char *program : {"Tarsel_download", "QV_UDRE", "QV_MONITOR", "QV_LTC", "QV_MT_Refresh"})
        if (!QFile::link(programs + u'/' + QLatin1String(program), QLatin1String(program)))
            Fail(QStringLiteral("cannot link ") + QLatin1String(program));
    if (!QDir().mkdir(QStringLiteral("img")) ||
        !QFile::link(programs + QStringLiteral("/img/Pixmorph"), QStringLiteral("img/Pixmorph")))
        Fail(QStringLiteral("cannot lay out img"));
    Run(programs + QStringLiteral("/QV_broadcast"),
        {"--prn", "120", "--from", kYear, kDay, kFirstHour, "--hours", kHours});

    // The period as a user's earlier session left it: restored when the window shows.
    {
        QFile settings(QStringLiteral("frmwrk.cnf"));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write(QStringLiteral("3\r\n%1\r\n%2\r\n%3\r\n%1\r\n%2\r\n%4\r\n")
                               .arg(kDay, kYear, kFirstHour, kLastHour)
                               .toLatin1()) < 0)
            Fail(QStringLiteral("cannot write frmwrk.cnf"));
    }
    qv::Application application;
    CreateForms(application);
    TMainFrm &main = *MainFrm;
    main.PRNComboBox->SetItemIndex(0); // PRN120
    main.show();

    main.RunAnalysis(QStringLiteral("BtnMTRefreshClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_MT_Refresh_FC.bmp"))), out + QStringLiteral("/graph-refresh.png"));
    main.RunAnalysis(QStringLiteral("BtnMonitorClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_MONITOR_ALLPRN.bmp"))), out + QStringLiteral("/graph-monitor.png"));
    main.RunAnalysis(QStringLiteral("BtnLTCClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_LTC_PRN*_1.bmp"))), out + QStringLiteral("/graph-ltc.png"));
    main.RunAnalysis(QStringLiteral("BtnUDREClick"));
    Save(QImage(FirstGraph(QStringLiteral("QV_UDRE_PRN*_1.bmp"))), out + QStringLiteral("/graph-udre.png"));

    // The viewer after the UDRE run, on another graph than graph-udre.png: the UDREI
    // distribution of the first satellite, chosen from its submenu. Fit to Window stays
    // unticked, as every run leaves it, so the graph keeps its own size under scroll bars.
    TFrmViewer &viewer = *FrmViewer;
    qv::MenuItem *leaf = nullptr;
    for (int prn : ViewerPrnList()) {
        if (qv::MenuItem *item = viewer.PrnItem(prn, 2); item && item->Visible()) {
            leaf = item;
            break;
        }
    }
    if (!leaf)
        Fail(QStringLiteral("the UDRE run listed no satellite"));
    leaf->Click();
    QApplication::processEvents();
    Save(ViewerPicture(viewer, viewer.MnuViews_UDRE, viewer.UDREDistribution1, leaf), out + QStringLiteral("/viewer.png"));
    Save(main.grab().toImage(), out + QStringLiteral("/main-window.png"));
    Save(ToolBarPicture(*main.ToolBar1), out + QStringLiteral("/toolbar.png"));
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartBuildTool(argc, 2, "qv_make_doc_pictures <folder of the built programs> <folder for the pictures>"))
        return 2;
    qv::GuardedApplication qtApplication(argc, argv);
    const QString programs = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    NoPerson noPerson;
    qv::ScopedUserInterface scope(noPerson);
    QTemporaryDir scratch;
    try {
        if (!scratch.isValid() || !QDir().mkpath(out) || !QDir::setCurrent(scratch.path()))
            Fail(QStringLiteral("cannot make a scratch working folder"));
        SavePictures(programs, out);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qv_make_doc_pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
