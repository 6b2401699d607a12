#pragma once
// The picture of the run's warning boxes: a yellow triangle with a black exclamation mark.
#include <QPixmap>

QPixmap WarningSign(int width, int height);
