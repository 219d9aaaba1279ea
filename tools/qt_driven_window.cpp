/*
 * Passes script commands on to a Qt driver and a virtual clock: presses and releases go to the
 * driver with their button translated, waits and timer refusals to the clock.
 */
#include "qt_driven_window.h"

#include "platform/virtual_clock.h"

namespace script {
namespace {
Qt::MouseButton ToQt(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return Qt::LeftButton;
        case MouseButton::Right: return Qt::RightButton;
        case MouseButton::Middle: return Qt::MiddleButton;
    }
    return Qt::LeftButton;
}
}  // namespace

void QtWindow::Press(int x, int y, MouseButton button, bool double_click) {
    if (double_click) {
        driver_.DoubleClick({x, y}, ToQt(button));
    } else {
        driver_.Press({x, y}, ToQt(button));
    }
}

void QtWindow::Release(int x, int y, MouseButton button) { driver_.Release({x, y}, ToQt(button)); }

void QtWindow::Wait(std::int64_t milliseconds) {
    clock_.Advance(milliseconds);
    // Comes after the advance, so that it covers whatever the timer ticks set off.
    QtDriver::Settle();
}

void QtWindow::RefuseTimers(bool refusing) { clock_.SetRefusing(refusing); }

}  // namespace script
