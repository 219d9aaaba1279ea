#pragma once

#include <functional>

class QAccessibleEvent;

// The one road by which the binding tells assistive technologies of a change. In the program it
// is Qt's (QAccessible::updateAccessibility), which passes the event on to the desktop's bridge
// (AT-SPI) while one is active; while none is, nothing is made or sent, so that a busy board
// costs nothing then.

// Whether a change is told: while a desktop bridge is active, or a watch is installed.
bool AccessibilityHeard();
// Tells of a change: to the watch, where one is installed, then to Qt.
void TellAccessibility(QAccessibleEvent& event);

// Sees every event the binding tells while it lives, and has them told as though a desktop bridge
// were active: for the tests, on Qt's offscreen platform, where none ever is. The one installed
// last sees them; the one before it sees them again once it goes.
class AccessibilityWatch final {
public:
    using Seen = std::function<void(QAccessibleEvent& event)>;
    explicit AccessibilityWatch(Seen seen);
    ~AccessibilityWatch();
    AccessibilityWatch(const AccessibilityWatch&) = delete;
    AccessibilityWatch& operator=(const AccessibilityWatch&) = delete;

private:
    friend void TellAccessibility(QAccessibleEvent& event);

    Seen seen_;
    AccessibilityWatch* previous_;
};
