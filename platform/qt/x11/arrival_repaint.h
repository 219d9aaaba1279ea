#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// When a top-level window is repainted whole against mutter's lost frames (see
// arrival_repaint.cpp): one repaint kDelay after the pointer arrives in the window, clicks it or
// the window takes the focus, and again kDelay after any paint of the window within kWatch of
// such an arrival. Times are any steady clock's, in milliseconds.
class ArrivalRepaintSchedule {
public:
    using Time = std::chrono::milliseconds;
    static constexpr Time kDelay{100};
    static constexpr Time kWatch{500};

    // The pointer came into the window or pressed a button in it, or the window took the focus.
    void Arrived(Time now);
    // The window painted something (not the repaint asked for here); true where that makes a
    // repaint due, as within the watch of an arrival.
    bool Painted(Time now);
    // The whole window was repainted as asked: none is due until the next arrival, or the next
    // paint within the watch of the last.
    void Repainted() { due_.reset(); }
    // When the whole window is to be repainted; none when nothing has arrived lately.
    std::optional<Time> Due() const { return due_; }

private:
    std::optional<Time> watch_ends_;
    std::optional<Time> due_;
};

// Watches a top-level window and repaints it whole as ArrivalRepaintSchedule says, where the race
// it mends can strike: race_possible is asked at each arrival (MutterMayLoseFrames: on X11, under
// mutter or gnome-shell). Nothing is asked and nothing repainted while no pointer arrives.
class ArrivalRepaint final : public QObject {
public:
    explicit ArrivalRepaint(std::function<bool()> race_possible);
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
