/*
 * Builds mouse events and window requests for a form's Qt window and lets the event loop catch up
 * after each. Menu choices and client clicks share one sending path, differing in target widget
 * and coordinates. Reading the screen settles first, so that the picture follows the last action.
 */
#include "qt_driver.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_form.h"

void QtDriver::Settle() {
    // Handling an event can post further ones, so later rounds pick up what earlier ones caused;
    // the fixed count keeps the loop from running on if events keep posting more.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void QtDriver::SendMouse(QWidget& target, QPoint point, int type, Qt::MouseButton button) {
    const auto event_type = static_cast<QEvent::Type>(type);
    // Qt reports the buttons still down after the event: a press includes its own button, a
    // release no longer does.
    const Qt::MouseButtons held = event_type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    const QPointF local(point);
    QMouseEvent event(event_type, local, local, QPointF(target.mapToGlobal(point)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
    Settle();
}

void QtDriver::ChooseMenuEntry(int index) {
    QMenuBar& bar = window_.MenuBar();
    const QList<QAction*> actions = bar.actions();
    // An index outside the menu bar is ignored without a sign to the caller.
    if (index < 0 || index >= actions.size()) return;
    const QPoint centre = bar.actionGeometry(actions[index]).center();
    SendMouse(bar, centre, QEvent::MouseButtonPress, Qt::LeftButton);
    SendMouse(bar, centre, QEvent::MouseButtonRelease, Qt::LeftButton);
}

void QtDriver::Press(TPoint p, Qt::MouseButton button) {
    SendMouse(window_.Client(), {p.X, p.Y}, QEvent::MouseButtonPress, button);
}

void QtDriver::Release(TPoint p, Qt::MouseButton button) {
    SendMouse(window_.Client(), {p.X, p.Y}, QEvent::MouseButtonRelease, button);
}

void QtDriver::DoubleClick(TPoint p, Qt::MouseButton button) {
    SendMouse(window_.Client(), {p.X, p.Y}, QEvent::MouseButtonDblClick, button);
}

void QtDriver::Expose() {
    // Unlike update(), repaint() paints at once instead of queueing a request.
    window_.Window().repaint();
    Settle();
}

void QtDriver::Maximize() {
    window_.Window().showMaximized();
    Settle();
}

void QtDriver::Restore() {
    window_.Window().showNormal();
    Settle();
}

void QtDriver::RequestClose() {
    window_.Window().close();
    Settle();
}

QImage QtDriver::ScreenImage() const {
    Settle();
    FormWindow& top = window_.Window();
    QEvent next_frame(QEvent::UpdateRequest);
    QApplication::sendEvent(&top, &next_frame);
    const ClientArea& client = window_.Client();
    // The grab takes coordinates of the top-level window, so the client area's corner is mapped
    // into it, past the menu bar.
    const QPoint at = client.mapTo(&top, QPoint(0, 0));
    QScreen* const screen = top.screen();
    if (screen == nullptr) return {};
    return screen->grabWindow(top.winId(), at.x(), at.y(), client.width(), client.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}
