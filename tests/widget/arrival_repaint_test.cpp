// The whole-window repaint after a pointer's arrival, against mutter's lost frames on X11.
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QWindow>

#include <gtest/gtest.h>

#include "platform/qt/x11/arrival_repaint.h"
#include "qt_window_fixture.h"

namespace {

// The union of the regions of a widget's paint events.
class PaintedRegion final : public QObject {
public:
    explicit PaintedRegion(QWidget& widget) { widget.installEventFilter(this); }
    const QRegion& Region() const { return region_; }
    int Paints() const { return paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            region_ += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion region_;
    int paints_ = 0;
};

}  // namespace

TEST(ArrivalRepaint, ProbeRepaintOfTheWholeWindow) {
    QtGameWindow window;
    FormWindow& form_window = window.Window().Window();
    PaintedRegion client(window.Window().Client());
    PaintedRegion menu(*form_window.menuBar());
    for (QWidget* w : form_window.findChildren<QWidget*>()) if (w->isVisible()) w->update();
    form_window.repaint();
    EXPECT_EQ(client.Paints(), 1);
    EXPECT_EQ(menu.Paints(), 1);
}
