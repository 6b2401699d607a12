#include "viewer/ViewerControls.h"

#include <QPainter>
#include <QScrollBar>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

void ImageControl::LoadFromFile(const QString &path)
{
    picture_.LoadFromFile(path);
    PictureChanged();
}

void ImageControl::PictureChanged()
{
    if (autoSize_ && !picture_.Empty())
        resize(picture_.Width(), picture_.Height());
    update();
}

QImage &ImageControl::Canvas()
{
    if (picture_.Empty()) {
        QImage image(qMax(1, width()), qMax(1, height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        picture_.Assign(image);
    }
    return picture_.Image();
}

void ImageControl::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void ImageControl::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    PictureChanged();
}

void ImageControl::paintEvent(QPaintEvent *)
{
    if (picture_.Empty())
        return;
    QPainter painter(this);
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_.Image());
    } else {
        painter.drawImage(QPoint(0, 0), picture_.Image());
    }
}

void FormScrollBar::SetVisible(bool visible)
{
    visible_ = visible;
    box_->UpdateRanges();
}

void FormScrollBar::SetRange(int range)
{
    range_ = qMax(0, range);
    box_->UpdateRanges();
}

int FormScrollBar::Position() const
{
    const QScrollBar *bar = orientation_ == Qt::Horizontal ? box_->horizontalScrollBar() : box_->verticalScrollBar();
    return bar->value();
}

void FormScrollBar::SetPosition(int position)
{
    QScrollBar *bar = orientation_ == Qt::Horizontal ? box_->horizontalScrollBar() : box_->verticalScrollBar();
    bar->setValue(position);
}

ScrollBox::ScrollBox(QWidget *parent) : QScrollArea(parent), content_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setWidget(content_);
    UpdateRanges();
}

// The content is as large as the ranges of the visible bars and at least the client area;
// a hidden bar neither scrolls nor widens the content, so what lies beyond is cut off.
void ScrollBox::UpdateRanges()
{
    setHorizontalScrollBarPolicy(HorzScrollBar.Visible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(VertScrollBar.Visible() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    content_->setMinimumSize(HorzScrollBar.Visible() ? HorzScrollBar.Range() : 0,
                             VertScrollBar.Visible() ? VertScrollBar.Range() : 0);
}

TrackBar::TrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(1, 10);
    setValue(1);
    setPageStep(1);
    setSingleStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    connect(this, &QSlider::valueChanged, this, [this] { qv::RunHandler(OnChange, this); });
}

void TrackBar::SetMax(int max)
{
    if (max >= minimum())
        setMaximum(max);
}
