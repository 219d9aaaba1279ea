/*
 * Turns one parsed command into direct calls on the form or the virtual clock, with no event queue
 * between them. Mouse, menu and close commands go to the form, waits and timer refusals to the
 * clock.
 */
#include "drive.h"

#include <stdexcept>

#include "platform/menu.h"
#include "virtual_clock.h"

namespace script {

void Apply(const Command& command, TForm& form, VirtualClock& clock) {
    const TPoint at{command.X, command.Y};
    switch (command.What) {
        case Action::Menu: form.Menu->Items().at(static_cast<std::size_t>(command.Entry))->Click(); break;
        case Action::Click:
            // The flag is true only for the second press of a double click, so a click is an
            // ordinary press and release at one point.
            form.MouseDown(command.Button, at, false);
            form.MouseUp(command.Button, at);
            break;
        case Action::Press: form.MouseDown(command.Button, at, false); break;
        case Action::DoubleClick: form.MouseDown(command.Button, at, true); break;
        case Action::Release: form.MouseUp(command.Button, at); break;
        case Action::Wait: clock.Advance(command.Milliseconds); break;
        case Action::TimersFail:
        // Both timer commands end here: TimersFail passes true, TimersOk false.
        case Action::TimersOk: clock.SetRefusing(command.What == Action::TimersFail); break;
        case Action::Maximize:
        case Action::Restore: throw std::logic_error("the stand-in window system has no window to " + Text(command));
        case Action::Close: form.Close(); break;
        case Action::Expose:
        case Action::Pattern:
        case Action::Snapshot:
        case Action::Print: break;
    }
}

}  // namespace script
