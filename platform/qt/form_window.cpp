#include "platform/qt/form_window.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include "platform/form.h"
#include "platform/placement.h"
#include "platform/qt/accessibility/events.h"
#include "platform/qt/client_area.h"
#include "platform/qt/x11/connection.h"
#include "platform/qt/x11/hints.h"
#include "platform/qt/x11/window.h"

namespace {

bool OnWindowSystem() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

}  // namespace

FormWindow::FormWindow(TForm& form, ClientArea* client) : form_(form), client_(client) { setCentralWidget(client_); }

QSize FormWindow::DesignedWindowSize() const {
    return designed_client_size_ + QSize(0, menuBar()->heightForWidth(designed_client_size_.width()));
}

void FormWindow::KeepBorderFixed() {
    // Unlike the old platform's single border, which the system simply offers no handles for,
    // a fixed border is told to the window system in the terms every window manager and
    // compositor reads: a least size equal to the largest, Qt's fixed-size window, and on X11
    // Motif functions without resize. No handles, no tiling, no snapping; whether it can also
    // maximize such a window is each window manager's own choice (fluxbox does, most do not).
    // Qt's offscreen platform of the tests and tools takes no hints.
    if (!OnWindowSystem()) return;
    setFixedSize(DesignedWindowSize());
    if (!OnX11()) return;
    winId();  // the native window must exist to carry the hints
    SetFixedBorderHints(*this);
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || described_) return;
    if (isActiveWindow()) {
        was_active_ = true;
        return;
    }
    if (!was_active_) return;
    // Orca 43 says a window's description each time the window becomes active (its speech
    // generator adds it to the frame's): 8 s of it after every return to the window, and after the
    // error box. Said as the window first took the keyboard, it is gone once the window is left.
    described_ = true;
    if (AccessibilityHeard()) {
        if (QAccessibleInterface* window = QAccessible::queryAccessibleInterface(this)) {
            QAccessibleEvent changed(window, QAccessible::DescriptionChanged);
            TellAccessibility(changed);
        }
    }
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Close();
}

void FormWindow::ShowAt(QPoint designed_place) {
    designed_place_ = designed_place;
    KeepBorderFixed();
    SetIconName(*this, windowIconText());
    // Placed first as if it had no frame; the window manager's frame is known once it has
    // framed the window, and the window then moves the least distance that it needs. Nothing
    // waits for the window manager here.
    FitOnScreen(QMargins());
    show();
    windowHandle()->installEventFilter(&frame_watch_);
#ifndef LIFE_WITHOUT_ARRIVAL_REPAINT
    arrival_repaint_.Watch(*this);  // against mutter's lost frames (x11/arrival_repaint.cpp)
#endif
}

// Unlike the old platform, which placed the window as designed even off the screen's edge, the
// window moves the least distance that keeps it, frame and all, in the screen's work area: on
// 1366 x 768 the label and the board's last rows would be below the edge. Where it fits, it
// stands as designed.
void FormWindow::FitOnScreen(const QMargins& frame) {
    // Only X11 lets the program place its window: a Wayland compositor chooses the place, and
    // the offscreen platform of the tests and tools has no screen that a user sees.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const QScreen* const shown_on = screen();
    if (shown_on == nullptr) return;
    const QRect area = shown_on->availableGeometry();
    const QSize outer = size().grownBy(frame);
    const PixelRect placed = PlaceInWorkArea({designed_place_.x(), designed_place_.y(), designed_place_.x() + outer.width(),
                                              designed_place_.y() + outer.height()},
                                             {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    const QPoint place(placed.Left, placed.Top);
    if (place == designed_place_ && !isVisible()) return;  // as designed
    if (isVisible() && place == frameGeometry().topLeft()) return;
    // The window's own corner is placed, where the frame will not move it, and so once shown
    // too: mutter and kwin read a move of the frame's corner of a shown window one title bar
    // too high.
    setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size()));
}

bool FormWindow::FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    // Once the window is on the screen: by then the window manager has framed and placed it.
    if (event->type() != QEvent::Expose) return false;
    const QMargins frame = window_.windowHandle()->frameMargins();
    if (frame.isNull()) return false;  // not framed yet, or never: no window manager
    watched->removeEventFilter(this);
    window_.FitOnScreen(frame);
    return false;
}

