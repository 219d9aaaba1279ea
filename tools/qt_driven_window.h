#pragma once

#include "driven_window.h"
#include "platform/qt/qt_driver.h"

// The form in its Qt window, driven through Qt's widgets as a user's input would be; after every
// command the event loop has handled what the command set off.
namespace script {

class QtWindow final : public DrivenWindow {
public:
    QtWindow(QtFormBinding& window, VirtualClock& clock) : driver_(window), clock_(clock) {}

    void ChooseMenuEntry(int index) override { driver_.ChooseMenuEntry(index); }
    void Press(int x, int y, MouseButton button, bool double_click) override;
    void Release(int x, int y, MouseButton button) override;
    void Wait(std::int64_t milliseconds) override;
    void RefuseTimers(bool refusing) override;
    void Expose() override { driver_.Expose(); }
    void Maximize() override { driver_.Maximize(); }
    void Restore() override { driver_.Restore(); }
    void RequestClose() override { driver_.RequestClose(); }

    const QtDriver& Driver() const { return driver_; }

private:
    QtDriver driver_;
    VirtualClock& clock_;
};

}  // namespace script
