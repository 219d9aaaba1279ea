#pragma once

#include <deque>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QPoint>

class QMouseEvent;
class QWidget;

// The device pixel of the X11 button events: Qt hands a button event's position in logical
// pixels rounded to whole ones, so on a screen at scale 2 two device pixels that show two logical
// pixels report one. This reads each button event's position in the window's device pixels from
// the X server's event itself, as Qt receives it (XInput 2 or the core protocol).
class X11ButtonPositions final : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application, for X11 only; removes itself when destroyed.
    X11ButtonPositions();
    // Reads only the events handed to nativeEventFilter, XInput 2's under this major opcode (none
    // where it is -1), and installs itself nowhere: for events made elsewhere than the X server
    // (the tests').
    explicit X11ButtonPositions(int input_opcode) : input_opcode_(input_opcode) {}
    ~X11ButtonPositions() override;
    X11ButtonPositions(const X11ButtonPositions&) = delete;
    X11ButtonPositions& operator=(const X11ButtonPositions&) = delete;

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

    // The device pixel, in its top-level window's device pixels, of the X11 button event that Qt
    // made this mouse event from; none when no such event was seen (another platform). Qt may read
    // several events before it hands on the first (clicks in quick succession, a busy program), and
    // XTEST's events may share a timestamp: the events seen are kept in order, and each mouse event
    // takes the oldest that matches it, with those before it.
    std::optional<QPoint> DevicePixel(const QMouseEvent& event, const QWidget& top_level) const;

private:
    struct Seen {
        unsigned long Window = 0;
        unsigned long Time = 0;
        bool Press = false;
        QPoint Pixel;
    };
    void Remember(const Seen& seen);

    bool installed_ = false;
    int input_opcode_ = -1;  // XInputExtension's major opcode, -1 without it
    static constexpr std::size_t kMostSeen = 64;  // far more than Qt reads ahead
    // Oldest first; the mouse events take from it as they come, which changes no position.
    mutable std::deque<Seen> seen_;
};
