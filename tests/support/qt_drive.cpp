/*
 * Plays script commands on a form's Qt window. Input and window commands go through a QtDriver,
 * while waits and timer refusals go to the virtual clock, which knows nothing of Qt.
 */
#include "qt_drive.h"

#include "qt_driver.h"
#include "virtual_clock.h"

namespace script {

void Apply(const Command& command, QtFormBinding& window, VirtualClock& clock) {
    // Made anew for each command, so nothing kept in the driver carries over from a press to its
    // later release.
    QtDriver driver(window);
    const TPoint at{command.X, command.Y};
    // Any button other than Right or Middle falls through to Left, which is also a Command's
    // default.
    const Qt::MouseButton button = command.Button == MouseButton::Right    ? Qt::RightButton
                                   : command.Button == MouseButton::Middle ? Qt::MiddleButton
                                                                           : Qt::LeftButton;
    switch (command.What) {
        case Action::Menu: driver.ChooseMenuEntry(command.Entry); break;
        case Action::Click:
            driver.Press(at, button);
            driver.Release(at, button);
            break;
        case Action::Press: driver.Press(at, button); break;
        case Action::DoubleClick: driver.DoubleClick(at, button); break;
        case Action::Release: driver.Release(at, button); break;
        case Action::Wait:
            clock.Advance(command.Milliseconds);
            // Ticks run inside Advance, outside Qt's event loop, so whatever they posted or asked
            // to be repainted is handled here before the next command.
            QtDriver::Settle();
            break;
        case Action::TimersFail:
        case Action::TimersOk: clock.SetRefusing(command.What == Action::TimersFail); break;
        case Action::Expose: driver.Expose(); break;
        case Action::Maximize: driver.Maximize(); break;
        case Action::Restore: driver.Restore(); break;
        case Action::Close: driver.RequestClose(); break;
        case Action::Pattern:
        case Action::Snapshot:
        case Action::Print: break;
    }
}

}  // namespace script
