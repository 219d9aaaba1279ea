/*
 * Carries out script commands on a window. Apply turns one command into calls on a DrivenWindow,
 * and StandInWindow answers such calls by driving a form directly, with no window system behind
 * it. Mouse, menu and close calls go to the form, while waiting and refused timers go to the
 * clock.
 */
#include "driven_window.h"

#include <stdexcept>

#include "platform/form.h"
#include "platform/menu.h"
#include "platform/virtual_clock.h"

namespace script {

void Apply(const Command& command, DrivenWindow& window) {
    switch (command.What) {
        case Action::Menu: window.ChooseMenuEntry(command.Entry); break;
        case Action::Click:
            window.Press(command.X, command.Y, command.Button, false);
            window.Release(command.X, command.Y, command.Button);
            break;
        case Action::Press: window.Press(command.X, command.Y, command.Button, false); break;
        case Action::Release: window.Release(command.X, command.Y, command.Button); break;
        // Sends just the press, marked as double; unlike Click, it sends no release.
        case Action::DoubleClick: window.Press(command.X, command.Y, command.Button, true); break;
        case Action::Wait: window.Wait(command.Milliseconds); break;
        case Action::TimersFail: window.RefuseTimers(true); break;
        case Action::TimersOk: window.RefuseTimers(false); break;
        case Action::Expose: window.Expose(); break;
        case Action::Maximize: window.Maximize(); break;
        case Action::Restore: window.Restore(); break;
        case Action::Close: window.RequestClose(); break;
        // These two leave the window as it is.
        case Action::Snapshot:
        case Action::Print: break;
    }
}

namespace {
TMouseButton ToForm(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return TMouseButton::Left;
        case MouseButton::Right: return TMouseButton::Right;
        case MouseButton::Middle: return TMouseButton::Middle;
    }
    // Reached for a value outside the three named ones, which counts as the left button.
    return TMouseButton::Left;
}
}  // namespace

void StandInWindow::ChooseMenuEntry(int index) {
    if (form_.Menu == nullptr) return;
    const auto& items = form_.Menu->Items();
    // An index outside the menu is ignored: with six items, -1 and 6 do nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < items.size()) items[static_cast<std::size_t>(index)]->Click();
}

void StandInWindow::Press(int x, int y, MouseButton button, bool double_click) {
    form_.MouseDown(ToForm(button), {x, y}, double_click);
}

void StandInWindow::Release(int x, int y, MouseButton button) { form_.MouseUp(ToForm(button), {x, y}); }

void StandInWindow::Wait(std::int64_t milliseconds) { clock_.Advance(milliseconds); }

void StandInWindow::RefuseTimers(bool refusing) { clock_.SetRefusing(refusing); }

// Apply does not catch this, so a Maximize command stops with the exception at Apply's caller.
void StandInWindow::Maximize() { throw std::logic_error("the stand-in window system has no window to maximize"); }

void StandInWindow::Restore() { throw std::logic_error("the stand-in window system has no window to restore"); }

void StandInWindow::RequestClose() { form_.Close(); }

}  // namespace script
