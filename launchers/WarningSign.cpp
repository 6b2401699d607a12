/*
 * Draws the warning sign at any size on a transparent pixmap. It is a yellow triangle outlined in
 * black, with a rounded bar and a dot as the exclamation mark. Every coordinate is a fraction of
 * the width or height, so the sign scales.
 */
#include "launchers/WarningSign.h"

#include <QPainter>
#include <QPainterPath>

QPixmap WarningSign(int width, int height)
{
    QPixmap sign(width, height);
    sign.fill(Qt::transparent);
    const qreal w = width, h = height;
    QPainter p(&sign);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(w / 2, h * 0.08);
    triangle.lineTo(w * 0.93, h * 0.88);
    triangle.lineTo(w * 0.07, h * 0.88);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::black, w / 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 206, 0));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // The bar and the dot share this width: 3.3 pixels for the 33-pixel sign.
    const qreal bar = w / 10;
    p.drawRoundedRect(QRectF(w / 2 - bar / 2, h * 0.33, bar, h * 0.32), bar / 3, bar / 3);
    p.drawEllipse(QRectF(w / 2 - bar / 2, h * 0.7, bar, bar));
    return sign;
}
