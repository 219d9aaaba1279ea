#include "platform/qt/x11/arrival_repaint.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/qt/x11/connection.h"
#include "platform/qt/x11/window_manager_name.h"

// mutter's lost frame. mutter 43 on X11 (43.8, and gnome-shell 43.9 --x11, GNOME on Xorg, Debian
// 12) composites a window from its frame's pixmap, and loses what the window draws in the instant
// the pointer arrives with a click. In the X protocol, as traced (xtrace) in a fresh session:
//   1. the pointer's Enter reaches mutter, whose frames' connection redraws the frame for it and
//      copies that onto the frame window: a DamageNotify whose bounding box is the whole window;
//   2. its compositor's connection reads the frame's pixmap (MIT-SHM GetImage, the whole window)
//      and puts it on the screen;
//   3. the game's PutImage of what the click drew lands now, inside the box already reported, so
//      the server sends no DamageNotify for it;
//   4. the frames' connection clears the damage (DAMAGE Subtract, all of it), after the copy.
// The window's pixmap has the new board, the screen the old one, and nothing tells mutter until
// the window draws over that part again: this game draws only what changes, so the board stays stale while
// the game plays on. A hand's pointer comes before the click and meets none of it; a pointer that
// arrives with the press does: Orca's flat-review click (one generateMouseEvent that warps and
// clicks at once), xdotool's "mousemove X Y click 1", a touchscreen's tap. It struck as a mutter
// that had shown no window redrew a frame for the first time; a warp within the window did not,
// and kwin_x11 did not lose the frame (0 of 60 fresh sessions).
//
// The defence: the window's widgets repainted at each of kDelays after the arrival, and again
// after any paint within kWatch of it (what the click drew), a repaint that mutter reports and
// copies anew once it has cleared the damage. The gap between the copy and the clearing grows
// with the machine's load: under gnome-shell a single repaint 100 ms after the click was lost too
// in 2 of 90 fresh sessions, hence the later ones. A repaint of these opens the same gap for
// what the game draws just after it: the third, 1000 ms after Start game, fell with the first
// generation, and under the sanitizers a generation was lost behind it (a dead cell left on the
// screen), so a paint within kExposure of a repaint gets one more, kMostFollowUps times at most.
// Measured with the fresh-session tests (tests/e2e/x11_e2e.py fresh-sessions --pointer arrives,
// each click's pointer arriving with the press, 6 sessions at a time on a shared 15-core
// machine): without it the screen kept the old board in 5 of 200 fresh Xvfb sessions, 5 of 50
// Xephyr and 2 of 90 under gnome-shell; with it in none of 200, 50 and 90 (docs/measurements.md).
// A repaint takes 0.6 to 0.8 ms of the program's CPU, three or four per arrival; nothing is done
// while no pointer arrives, and off X11 and under another window manager nothing but the window
// manager's name is asked at an arrival. The repaint shows the surface the game drew: the game's
// timeline is untouched.

void ArrivalRepaintSchedule::Arrived(Time now) {
    watch_ends_ = now + watch_;
    follow_ups_ = 0;
    StartFrom(now);
}

bool ArrivalRepaintSchedule::Painted(Time now) {
    if (watch_ends_ && now <= *watch_ends_) {
        StartFrom(now);  // after the last paint: mutter may be copying the window as it lands
        return true;
    }
    if (!exposed_until_ || now > *exposed_until_ || follow_ups_ >= kMostFollowUps) return false;
    ++follow_ups_;
    const Time due = now + delays_[0];
    if (!follow_up_ || due < *follow_up_) follow_up_ = due;
    return true;
}

void ArrivalRepaintSchedule::Repainted(Time now) {
    const auto due = Due();
    if (!due) return;
    // The repaint answers the earliest due, whichever asked for it (both where they fall together).
    if (follow_up_ && *follow_up_ <= *due) follow_up_.reset();
    if (const auto sequence = SequenceDue(); sequence && *sequence <= *due) ++next_;
    exposed_until_ = now + exposure_;
}

std::optional<ArrivalRepaintSchedule::Time> ArrivalRepaintSchedule::Due() const {
    const auto sequence = SequenceDue();
    if (sequence && follow_up_) return std::min(*sequence, *follow_up_);
    return sequence ? sequence : follow_up_;
}

std::optional<ArrivalRepaintSchedule::Time> ArrivalRepaintSchedule::SequenceDue() const {
    if (next_ >= delays_.size()) return std::nullopt;
    return from_ + delays_[next_];
}

void ArrivalRepaintSchedule::StartFrom(Time from) {
    from_ = from;
    next_ = 0;
    follow_up_.reset();
}

ArrivalRepaint::ArrivalRepaint(std::function<bool()> race_possible, ArrivalRepaintSchedule schedule)
    : race_possible_(std::move(race_possible)), schedule_(schedule) {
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
    schedule_.Repainted(Now());
    // At once, so that the paint it makes is known for this one's own.
    repainting_ = true;
    // Each widget of the window, with its own children; they cover the top-level whole. The
    // top-level's repaint() leaves the client area out (Qt 6.4), and the board unmended; marking
    // them for update() would post a request for a paint that comes after this one.
    for (QWidget* widget : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (widget->isVisible() && !widget->isWindow()) widget->repaint();
    }
    repainting_ = false;
    Schedule();  // the next delay's
}

bool MutterMayLoseFrames() {
    if (!OnX11()) return false;
    const std::string name = X11WindowManagerName();
    return name == "Mutter" || name == "GNOME Shell";
}
