#pragma once

#include <cstdint>

#include "script_parser.h"

class TForm;
class VirtualClock;

// A game window that script commands act on, through one window system, on a virtual clock:
// the developer tool and the model tests drive it with the same commands.
namespace script {

class DrivenWindow {
public:
    virtual ~DrivenWindow() = default;
    virtual void ChooseMenuEntry(int index) = 0;  // 0 for N1
    virtual void Press(int x, int y, MouseButton button, bool double_click) = 0;
    virtual void Release(int x, int y, MouseButton button) = 0;
    virtual void Wait(std::int64_t milliseconds) = 0;
    virtual void RefuseTimers(bool refusing) = 0;
    virtual void Expose() = 0;
    virtual void Maximize() = 0;
    virtual void Restore() = 0;
    virtual void RequestClose() = 0;
};

// Carries out a command that acts on the window. Snapshot and print only report what is there,
// which is the caller's business: for them this does nothing.
void Apply(const Command& command, DrivenWindow& window);

// The form on the stand-in window system, which hands the form its events as they are and keeps
// no window beyond the surface: uncovering it changes nothing, and it cannot be maximized.
class StandInWindow final : public DrivenWindow {
public:
    StandInWindow(TForm& form, VirtualClock& clock) : form_(form), clock_(clock) {}

    void ChooseMenuEntry(int index) override;
    void Press(int x, int y, MouseButton button, bool double_click) override;
    void Release(int x, int y, MouseButton button) override;
    void Wait(std::int64_t milliseconds) override;
    void RefuseTimers(bool refusing) override;
    void Expose() override {}
    void Maximize() override;  // throws std::logic_error
    void Restore() override;   // throws std::logic_error
    void RequestClose() override;

private:
    TForm& form_;
    VirtualClock& clock_;
};

}  // namespace script
