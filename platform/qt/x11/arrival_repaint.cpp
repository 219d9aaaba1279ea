#include "platform/qt/x11/arrival_repaint.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/x11/connection.h"
#include "platform/qt/x11/window_manager_name.h"

// mutter's lost frame. mutter 43 (43.8, Debian 12's; alone with --x11 and as gnome-shell --x11,
// GNOME on Xorg) composites an X11 window from its pixmap, and when the pointer comes into the
// window it redraws the window's frame for the pointer, copies the window's pixmap to the screen,
// and only then clears the window's damage (DamageSubtract). What the window draws between the
// copy and the clearing is in the pixmap but never reaches the screen, and the damage it reported
// is cleared without another event: the screen keeps the old picture until something else damages
// the window. This game draws only what changes, so a board drawn in that instant stays stale while
// the game plays on. A pointer that arrives with the click meets it: Orca's flat-review click (one
// generateMouseEvent that warps and clicks at once), xdotool's "mousemove X Y click 1", a
// touchscreen's tap (the pointer warped with the press). Measured with the fresh-session tests
// (tests/e2e/life_e2e.py fresh-sessions --pointer arrives): a mutter that has shown no window, a
// click on Set points with the pointer arriving: without this repaint the screen kept the old board
// in 5 of 60 fresh Xvfb sessions, the window's own pixels having the new one; kwin_x11's and
// xfwm4's compositors did not lose it (0 of 90 each), nor mutter with a resting pointer.
//
// The defence: one whole-window repaint kDelay after the arrival (mutter is done with the frame by
// then), and again after any paint within kWatch of it, which is what the click drew. It costs a
// copy of the window (under a millisecond) per arrival, and nothing while no pointer arrives; off
// X11 and under other window managers it asks nothing more than the window manager's name at an
// arrival. The repaint shows the same surface the game drew: the game's timeline is untouched.

void ArrivalRepaintSchedule::Arrived(Time now) {
    watch_ends_ = now + kWatch;
    due_ = now + kDelay;
}

bool ArrivalRepaintSchedule::Painted(Time now) {
    if (!watch_ends_ || now > *watch_ends_) return false;
    due_ = now + kDelay;  // after the last paint: mutter may be copying the window as it lands
    return true;
}

ArrivalRepaint::ArrivalRepaint(std::function<bool()> race_possible) : race_possible_(std::move(race_possible)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Repaint(); });
    clock_.start();
}

void ArrivalRepaint::Watch(QWidget& window) {
    window_ = &window;
    // The window's paints, as its backing store is brought up to date (an UpdateRequest to the
    // top-level widget for all it repaints at once); the pointer, the clicks and the focus as the
    // window system hands them to the native window.
    window.installEventFilter(this);
    if (QWindow* native = window.windowHandle()) native->installEventFilter(this);
}

ArrivalRepaintSchedule::Time ArrivalRepaint::Now() const { return ArrivalRepaintSchedule::Time(clock_.elapsed()); }

bool ArrivalRepaint::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseButtonPress:
        case QEvent::FocusIn:
            if (watched != window_ && race_possible_()) {
                schedule_.Arrived(Now());
                Schedule();
            }
            break;
        case QEvent::UpdateRequest:
            if (watched == window_ && !repainting_ && schedule_.Painted(Now())) Schedule();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ArrivalRepaint::Schedule() {
    const auto due = schedule_.Due();
    if (!due) return;
    timer_.start(static_cast<int>(std::max(ArrivalRepaintSchedule::Time(0), *due - Now()).count()));
}

void ArrivalRepaint::Repaint() {
    if (window_ == nullptr) return;
    schedule_.Repainted();
    // At once, so that the paint it makes is known for this one's own.
    repainting_ = true;
    // Each widget of the window, with its own children; they cover the top-level whole. The
    // top-level's repaint() leaves the client area out (Qt 6.4), and the board unmended; marking
    // them for update() would post a request for a paint that comes after this one.
    for (QWidget* widget : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget->isVisible() && !widget->isWindow()) widget->repaint();
    }
    repainting_ = false;
}

bool MutterMayLoseFrames() {
    if (!OnX11()) return false;
    const std::string name = X11WindowManagerName();
    return name == "Mutter" || name == "GNOME Shell";
}
