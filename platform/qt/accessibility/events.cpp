#include "platform/qt/accessibility/events.h"

#include <utility>

#include <QAccessible>

namespace {

// The watch installed last; none in the program. One for the process, as Qt's own update handler
// (QAccessible::installUpdateHandler) is, since the bridge it stands beside is one for the process.
AccessibilityWatch* installed_watch = nullptr;

}  // namespace

bool AccessibilityHeard() { return QAccessible::isActive() || installed_watch != nullptr; }

void TellAccessibility(QAccessibleEvent& event) {
    if (installed_watch != nullptr) installed_watch->seen_(event);
    QAccessible::updateAccessibility(&event);
}

AccessibilityWatch::AccessibilityWatch(Seen seen)
    : seen_(std::move(seen)), previous_(std::exchange(installed_watch, this)) {}

AccessibilityWatch::~AccessibilityWatch() { installed_watch = previous_; }
