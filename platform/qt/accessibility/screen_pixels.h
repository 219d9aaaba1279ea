#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

// A box of a widget's window in Qt's screen coordinates (logical pixels, as QWidget::mapToGlobal
// gives them), in the screen's own pixels where the window shows it: what assistive technologies
// are told, since Qt's AT-SPI bridge passes an interface's rectangle on as it is, and a screen
// reader's pixels are the X server's. The same box at a scale of 1.
QRect ScreenPixels(const QWidget& widget, const QRect& logical);

// The other way: the point of a widget, in its own logical pixels, that shows at a point in the
// screen's pixels. One look at where the window is, whatever the widget.
QPoint WidgetPoint(const QWidget& widget, const QPoint& screen);
