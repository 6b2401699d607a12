// Draws the main window's tool button glyphs and the two pictures of the period group as
// PNG files into the folder given on the command line; the build bundles them as
// resources. Every picture is plain QPainter drawing: no icon set is used.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Colours shared by the glyphs below; kBlue's values also give Image2 its translucent band,
// written there with an alpha of 110.
const QColor kInk(30, 40, 90);
const QColor kBlue(40, 110, 210);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 40);
const QColor kOrange(230, 140, 30);
const QColor kGrey(120, 120, 120);

using Draw = std::function<void(QPainter &)>;

// Draws one picture into a transparent premultiplied ARGB image of the given size and saves it as
// dir/name.png. The painter is ended before saving, so every stroke is in the image when it is
// written. A failed write prints the path to stderr and returns false; main folds that into its
// exit status and still draws the remaining pictures.
bool Save(const QString &dir, const QString &name, QSize size, const Draw &draw)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen Pen(const QColor &c, qreal w = 1.5) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A small satellite: body with two panels.
void Satellite(QPainter &p, QPointF c, qreal s)
{
    // Every size scales with s around c: a grey body 0.36 s square, and blue panels 0.36 s by 0.24
    // s starting 0.24 s to either side. For s = 14 the whole spans 1.2 s = 16.8 pixels, from c.x -
    // 8.4 to c.x + 8.4.
    p.setPen(Pen(kInk, 1));
    p.setBrush(kGrey);
    p.drawRect(QRectF(c.x() - s * 0.18, c.y() - s * 0.18, s * 0.36, s * 0.36));
    p.setBrush(kBlue);
    p.drawRect(QRectF(c.x() - s * 0.6, c.y() - s * 0.12, s * 0.36, s * 0.24));
    p.drawRect(QRectF(c.x() + s * 0.24, c.y() - s * 0.12, s * 0.36, s * 0.24));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Without an output folder it prints the usage and ends with 2, before anything is drawn.
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_glyphs <output folder>\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // mkpath makes the folder and any missing parents; a folder that already exists is accepted.
    QDir().mkpath(dir);
    // Every tool glyph is 18 by 18 except BtnTCOR, which is drawn 16 by 18; the two period
    // pictures have sizes of their own.
    const QSize g(18, 18);
    // &= does not short-circuit, so Save runs for every picture even after one fails, and one
    // failure is enough to leave ok false.
    bool ok = true;

    ok &= Save(dir, "BtnMTDistrib", g, [](QPainter &p) { // histogram
        p.setPen(Qt::NoPen);
        const int h[] = {6, 12, 16, 9, 4};
        for (int i = 0; i < 5; ++i) {
            p.setBrush(i % 2 ? kBlue : kGreen);
            // Bars 3 pixels wide start every 3.3 pixels from x 1 and stand on y 17. The tallest,
            // 16, spans y 1 to 17, and the last bar runs from x 14.2 to 17.2.
            p.drawRect(QRectF(1 + i * 3.3, 17 - h[i], 3, h[i]));
        }
    });
    ok &= Save(dir, "BtnMTRefresh", g, [](QPainter &p) { // circular arrows
        p.setPen(Pen(kGreen, 2));
        // Qt arc angles are sixteenths of a degree, counter-clockwise from three o'clock. Each arc
        // covers 150 degrees, one from 30 and one from 210, leaving two 30-degree gaps where the
        // triangular heads are drawn.
        p.drawArc(QRectF(3, 3, 12, 12), 30 * 16, 150 * 16);
        p.drawArc(QRectF(3, 3, 12, 12), 210 * 16, 150 * 16);
        p.setBrush(kGreen);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{1, 9}, {6, 9}, {3.5, 13}}));
        p.drawPolygon(QPolygonF({{12, 9}, {17, 9}, {14.5, 5}}));
    });
    ok &= Save(dir, "BtnMsgGaps", g, [](QPainter &p) { // message stream with a gap
        p.setPen(Pen(kBlue, 2));
        // Strokes at x 2, 5 and 8 and a last one at 16 leave the span from 8 to 16 open; the red
        // cross from x 10 to 14 sits in it.
        for (qreal x : {2.0, 5.0, 8.0})
            p.drawLine(QPointF(x, 5), QPointF(x, 13));
        p.drawLine(QPointF(16, 5), QPointF(16, 13));
        p.setPen(Pen(kRed, 1.5));
        p.drawLine(QPointF(10, 7), QPointF(14, 11));
        p.drawLine(QPointF(14, 7), QPointF(10, 11));
    });
    ok &= Save(dir, "BtnIGPs", g, [](QPainter &p) { // grid points on the globe
        p.setPen(Pen(kInk, 1));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QRectF(1, 1, 16, 16));
        p.setPen(Pen(kGrey, 0.8));
        p.drawLine(QPointF(9, 1), QPointF(9, 17));
        p.drawLine(QPointF(1, 9), QPointF(17, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        // The grid points sit at the four quarter centres and the middle of the 16-pixel disc,
        // each with radius 1.4.
        for (QPointF pt : {QPointF(5, 5), QPointF(13, 5), QPointF(5, 13), QPointF(13, 13), QPointF(9, 9)})
            p.drawEllipse(pt, 1.4, 1.4);
    });
    ok &= Save(dir, "BtnUDRE", g, [](QPainter &p) { // range with error bars
        p.setPen(Pen(kInk, 1.2));
        for (int i = 0; i < 3; ++i) {
            // Each marker steps 6 right and 2 up, and its bars grow by 1. For i = 0 the marker is
            // at x 3 with centre 11 and bars from 8.5 to 13.5; for i = 2 it is at x 15 with centre
            // 7 and bars from 2.5 to 11.5.
            const qreal x = 3 + i * 6, mid = 11 - i * 2, e = 2.5 + i;
            p.drawLine(QPointF(x, mid - e), QPointF(x, mid + e));
            p.drawLine(QPointF(x - 1.5, mid - e), QPointF(x + 1.5, mid - e));
            p.drawLine(QPointF(x - 1.5, mid + e), QPointF(x + 1.5, mid + e));
            p.setBrush(kOrange);
            p.drawEllipse(QPointF(x, mid), 1.5, 1.5);
        }
    });
    ok &= Save(dir, "BtnMonitor", g, [](QPainter &p) { // satellite with a tick
        Satellite(p, QPointF(8, 7), 14);
        p.setPen(Pen(kGreen, 2));
        p.drawPolyline(QPolygonF({{9, 13}, {12, 16}, {17, 10}}));
    });
    ok &= Save(dir, "BtnLTC", g, [](QPainter &p) { // satellite on its orbit
        p.setPen(Pen(kGrey, 1));
        p.setBrush(Qt::NoBrush);
        // The orbit is a flat 16 by 8 ellipse centred on (9, 9). The satellite at (13, 6), scaled
        // by 9, sits on its upper right, and the blue dot is drawn last at the orbit's centre.
        p.drawEllipse(QRectF(1, 5, 16, 8));
        Satellite(p, QPointF(13, 6), 9);
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(9, 9), 2.5, 2.5);
    });
    ok &= Save(dir, "BtnFCDF", g, [](QPainter &p) { // degradation curve
        p.setPen(Pen(kInk, 1));
        p.drawLine(QPointF(2, 1), QPointF(2, 16));
        p.drawLine(QPointF(2, 16), QPointF(17, 16));
        QPainterPath path(QPointF(3, 14));
        // The control points (8, 13) and (12, 9) keep the curve nearly flat above the bottom axis
        // at first, then steepen it towards (16, 2).
        path.cubicTo(QPointF(8, 13), QPointF(12, 9), QPointF(16, 2));
        p.setPen(Pen(kRed, 1.8));
        p.drawPath(path);
    });
    ok &= Save(dir, "BtnTIMEOUT", g, [](QPainter &p) { // hourglass
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(QColor(240, 220, 150));
        // The two triangles meet at their apex (9, 9); the caps, 12 pixels wide, lie half a pixel
        // beyond them at y 1.5 and 16.5.
        p.drawPolygon(QPolygonF({{4, 2}, {14, 2}, {9, 9}}));
        p.drawPolygon(QPolygonF({{9, 9}, {14, 16}, {4, 16}}));
        p.drawLine(QPointF(3, 1.5), QPointF(15, 1.5));
        p.drawLine(QPointF(3, 16.5), QPointF(15, 16.5));
    });
    ok &= Save(dir, "BtnIONO", g, [](QPainter &p) { // layers above the earth
        p.setPen(Pen(kBlue, 1.4));
        for (int k = 0; k < 2; ++k) {
            QPainterPath wave(QPointF(1, 4 + k * 4));
            for (int x = 1; x <= 17; ++x)
                wave.lineTo(QPointF(x, 4 + k * 4 + std::sin(x * 0.9 + k) * 1.2));
            p.drawPath(wave);
        }
        p.setPen(Pen(kGreen, 1.2));
        p.setBrush(QColor(150, 200, 140));
        // The upper half of a 26 by 14 ellipse centred at (9, 19) is wider than the image, so only
        // its crown from y 12 down is seen.
        p.drawChord(QRectF(-4, 12, 26, 14), 0, 180 * 16);
    });
    ok &= Save(dir, "BtnTROPO", g, [](QPainter &p) { // cloud
        p.setPen(Pen(kGrey, 1));
        p.setBrush(QColor(235, 240, 250));
        QPainterPath cloud;
        cloud.addEllipse(QRectF(2, 7, 7, 7));
        cloud.addEllipse(QRectF(6, 4, 8, 8));
        cloud.addEllipse(QRectF(10, 7, 7, 7));
        cloud.addRect(QRectF(5.5, 9, 8, 5));
        // simplified() merges the overlapping ellipses and rectangle into one outline, so the grey
        // pen traces the cloud's edge and not each shape's inner borders.
        p.drawPath(cloud.simplified());
        p.setPen(Pen(kBlue, 1));
        p.drawLine(QPointF(6, 15), QPointF(5, 17));
        p.drawLine(QPointF(10, 15), QPointF(9, 17));
        p.drawLine(QPointF(14, 15), QPointF(13, 17));
    });
    ok &= Save(dir, "BtnVARS", g, [](QPainter &p) { // residual scatter around zero
        p.setPen(Pen(kGrey, 1));
        p.drawLine(QPointF(1, 9), QPointF(17, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        const QPointF pts[] = {{3, 7}, {5, 11}, {7, 8}, {9, 12}, {11, 6}, {13, 10}, {15, 8}};
        for (QPointF pt : pts)
            p.drawEllipse(pt, 1.3, 1.3);
    });
    ok &= Save(dir, "BtnTCOR", QSize(16, 18), [](QPainter &p) { // sum sign
        p.setPen(Pen(kInk, 2));
        // Five points trace the sum sign: the top bar from 13 to 3, in to the middle at (8.5, 9),
        // out to (3, 15), then the bottom bar to 13, all within the 16-pixel width.
        p.drawPolyline(QPolygonF({{13, 3}, {3, 3}, {8.5, 9}, {3, 15}, {13, 15}}));
    });
    ok &= Save(dir, "BtnXPL", g, [](QPainter &p) { // protection level box
        p.setPen(Pen(kBlue, 1.2));
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(QRectF(3, 3, 12, 12));
        p.setPen(Pen(kRed, 1.4));
        p.drawLine(QPointF(9, 1), QPointF(9, 17));
        p.drawLine(QPointF(1, 9), QPointF(17, 9));
    });
    ok &= Save(dir, "BtnSI", g, [](QPainter &p) { // Stanford diagram
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 230, 190));
        // The green triangle lies below the diagonal y = 18 - x and the red one above it. Each
        // blue point lies below the diagonal: (13, 9), for one, has 9 > 5.
        p.drawPolygon(QPolygonF({{2, 16}, {16, 16}, {16, 2}}));
        p.setBrush(QColor(250, 200, 190));
        p.drawPolygon(QPolygonF({{2, 16}, {2, 2}, {16, 2}}));
        p.setPen(Pen(kInk, 1));
        p.drawLine(QPointF(2, 16), QPointF(16, 2));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (QPointF pt : {QPointF(8, 13), QPointF(11, 12), QPointF(13, 9), QPointF(6, 14)})
            p.drawEllipse(pt, 1.1, 1.1);
    });
    ok &= Save(dir, "BtnXPLMAP", g, [](QPainter &p) { // availability map
        p.setPen(Pen(kInk, 1));
        p.setBrush(QColor(240, 240, 230));
        p.drawRect(QRectF(1, 3, 16, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QRectF(4, 5, 9, 7));
        p.setBrush(kOrange);
        p.drawEllipse(QRectF(6.5, 7, 4, 3));
    });
    ok &= Save(dir, "BtnViewer", g, [](QPainter &p) { // a graph in a frame
        p.setPen(Pen(kInk, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1, 2, 16, 14));
        p.setPen(Pen(kBlue, 1.4));
        p.drawPolyline(QPolygonF({{3, 13}, {6, 9}, {9, 11}, {12, 6}, {15, 8}}));
    });
    ok &= Save(dir, "BtnQuit", g, [](QPainter &p) { // open door with an arrow
        p.setPen(Pen(kInk, 1.2));
        p.setBrush(QColor(210, 170, 120));
        p.drawRect(QRectF(2, 2, 8, 14));
        p.setPen(Pen(kRed, 1.8));
        p.drawLine(QPointF(7, 9), QPointF(16, 9));
        p.drawPolyline(QPolygonF({{13, 6}, {16, 9}, {13, 12}}));
    });

    // The period group's pictures: a time line of hours and a clock beside a calendar leaf.
    ok &= Save(dir, "Image2", QSize(195, 24), [](QPainter &p) {
        p.setPen(Pen(kGrey, 1));
        p.drawLine(QPointF(4, 16), QPointF(191, 16));
        for (int i = 0; i <= 24; ++i) {
            // 25 ticks split the 187 pixels from x 4 to 191 into 24 hours, 187 / 24 ≈ 7.79 apart.
            // Hours 0, 6, 12, 18 and 24 rise from y 9 instead of 13.
            const qreal x = 4 + i * 187.0 / 24;
            p.drawLine(QPointF(x, i % 6 ? 13 : 9), QPointF(x, 16));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 210, 110));
        // The band starts at hour 8 (x ≈ 66.3) and spans 9 hours (≈ 70.1 pixels), ending at hour
        // 17 near x 136.5.
        p.drawRect(QRectF(4 + 8 * 187.0 / 24, 10, 9 * 187.0 / 24, 6));
    });
    ok &= Save(dir, "Image1", QSize(119, 44), [](QPainter &p) {
        p.setPen(Pen(kInk, 1.5));
        p.setBrush(Qt::white);
        // The face is a circle 36 pixels across centred at (26, 22); both hands start at that
        // centre.
        p.drawEllipse(QRectF(8, 4, 36, 36));
        p.drawLine(QPointF(26, 22), QPointF(26, 10));
        p.drawLine(QPointF(26, 22), QPointF(35, 26));
        p.setBrush(QColor(250, 250, 245));
        p.drawRect(QRectF(62, 6, 44, 34));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawRect(QRectF(62, 6, 44, 8));
        p.setBrush(kGrey);
        // Fifteen grey cells 4 pixels square, in five columns 8 apart from x 66 and three rows 7
        // apart from y 18, fit below the red band; the last cell ends at (102, 36), inside the 44
        // by 34 leaf.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                p.drawRect(QRectF(66 + c * 8, 18 + r * 7, 4, 4));
    });
    // 0 when every picture was written, 1 when any save failed; 2 comes only from the missing
    // folder argument.
    return ok ? 0 : 1;
}
