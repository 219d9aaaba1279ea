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
// an arrival starts the delays again from itself. A paint soon after one of these repaints may be
// lost in mutter's copy of it in turn: it gets one repaint more, the first delay after it, a few
// times at most. Times are any steady clock's, in milliseconds.
class ArrivalRepaintSchedule {
public:
    using Time = std::chrono::milliseconds;
    // Each counted from the arrival or the paint, growing: a mutter slow to take the window's
    // damage, on a loaded machine, loses the first repaint too.
    using Delays = std::array<Time, 3>;
    static constexpr Delays kDelays{Time{100}, Time{300}, Time{1000}};
    static constexpr Time kWatch{500};
    // How long after a repaint of these a paint may fall into mutter's copy of it; shorter than a
    // generation's 500 ms less the first delay, so that a game at its usual pace makes no chain.
    static constexpr Time kExposure{300};
    static constexpr int kMostFollowUps = 4;  // per arrival

    explicit ArrivalRepaintSchedule(Delays delays = kDelays, Time watch = kWatch, Time exposure = kExposure)
        : delays_(delays), watch_(watch), exposure_(exposure), next_(delays.size()) {}

    // The pointer came into the window or pressed a button in it, or the window took the focus.
    void Arrived(Time now);
    // The window painted something (not a repaint asked for here); true where that makes a
    // repaint due, as within the watch of an arrival or soon after a repaint.
    bool Painted(Time now);
    // The whole window was repainted as asked: the next delay's repaint is due, or none after the
    // last until the next arrival, or the next paint within the watch or soon after this one.
    void Repainted(Time now);
    // When the whole window is to be repainted; none when nothing has arrived lately.
    std::optional<Time> Due() const;

private:
    void StartFrom(Time from);
    std::optional<Time> SequenceDue() const;

    Delays delays_;
    Time watch_;
    Time exposure_;
    std::optional<Time> watch_ends_;
    std::optional<Time> exposed_until_;
    Time from_{};
    std::size_t next_;  // the delay of the sequence's next repaint; its size when done
    std::optional<Time> follow_up_;
    int follow_ups_ = 0;
};

// Watches a top-level window and repaints it whole as ArrivalRepaintSchedule says, where the race
// it mends can strike: race_possible is asked at each arrival (MutterMayLoseFrames: on X11, under
// mutter or gnome-shell). Nothing is asked and nothing repainted while no pointer arrives.
class ArrivalRepaint final : public QObject {
public:
    explicit ArrivalRepaint(std::function<bool()> race_possible, ArrivalRepaintSchedule schedule = ArrivalRepaintSchedule());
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
