#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// When a top-level window is repainted whole against mutter's lost frames (see
// arrival_repaint.cpp): after the pointer arrives in the window, clicks it or the window takes the
// focus, a repaint at each of the delays from it; a paint of the window within the watch of such
// an arrival starts the delays again from itself. Times are any steady clock's, in milliseconds.
class ArrivalRepaintSchedule {
public:
    using Time = std::chrono::milliseconds;
    // Each counted from the arrival or the paint, growing: a mutter slow to take the window's
    // damage, on a loaded machine, loses the first repaint too.
    using Delays = std::array<Time, 3>;
    static constexpr Delays kDelays{Time{100}, Time{300}, Time{1000}};
    static constexpr Time kWatch{500};

    explicit ArrivalRepaintSchedule(Delays delays = kDelays, Time watch = kWatch) : delays_(delays), watch_(watch) {}

    // The pointer came into the window or pressed a button in it, or the window took the focus.
    void Arrived(Time now);
    // The window painted something (not a repaint asked for here); true where that makes the
    // repaints due again, as within the watch of an arrival.
    bool Painted(Time now);
    // The whole window was repainted as asked: the next delay's repaint is due, or none after the
    // last until the next arrival, or the next paint within the watch.
    void Repainted();
    // When the whole window is to be repainted; none when nothing has arrived lately.
    std::optional<Time> Due() const { return due_; }

private:
    void StartFrom(Time from);

    Delays delays_;
    Time watch_;
    std::optional<Time> watch_ends_;
    Time from_{};
    std::size_t next_ = 0;  // the delay of the repaint due
    std::optional<Time> due_;
};

// Watches a top-level window and repaints it whole as ArrivalRepaintSchedule says, where the race
// it mends can strike: race_possible is asked at each arrival (MutterMayLoseFrames: on X11, under
// mutter or gnome-shell). Nothing is asked and nothing repainted while no pointer arrives.
class ArrivalRepaint final : public QObject {
public:
    explicit ArrivalRepaint(std::function<bool()> race_possible, ArrivalRepaintSchedule schedule = {});
    ArrivalRepaint(const ArrivalRepaint&) = delete;
    ArrivalRepaint& operator=(const ArrivalRepaint&) = delete;

    // Starts watching the window, which must have its native window (after show()).
    void Watch(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ArrivalRepaintSchedule::Time Now() const;
    void Schedule();
    void Repaint();

    std::function<bool()> race_possible_;
    QWidget* window_ = nullptr;
    ArrivalRepaintSchedule schedule_;
    QElapsedTimer clock_;
    QTimer timer_;
    bool repainting_ = false;
};

// Whether the window manager is one whose compositor loses a frame drawn as the pointer arrives
// (mutter 43 on X11, alone or as gnome-shell --x11).
bool MutterMayLoseFrames();
