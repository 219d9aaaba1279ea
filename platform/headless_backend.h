#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/virtual_clock.h"

// The window system stood in for: time from a virtual clock, error boxes recorded and dismissed,
// text measured with a fixed advance per character, windows that exist only as their surfaces.
class HeadlessBackend final : public Backend {
public:
    struct ErrorBox {
        std::string Title;
        std::string Text;
        friend bool operator==(const ErrorBox&, const ErrorBox&) = default;
    };

    static constexpr int kCharacterAdvance = 10;

    TimerService& Timers() override { return clock_; }
    TextExtent MeasureText(const TFont& font, const std::string& text) override;
    void ShowErrorBox(const std::string& title, const std::string& text) override;
    std::unique_ptr<FormBinding> BindForm(TForm& form) override;
    void RunMessageLoop() override {}
    void QuitMessageLoop() override { ++quit_requests_; }

    VirtualClock& Clock() { return clock_; }
    const std::vector<ErrorBox>& ErrorBoxes() const { return error_boxes_; }
    int QuitRequests() const { return quit_requests_; }

private:
    VirtualClock clock_;
    std::vector<ErrorBox> error_boxes_;
    int quit_requests_ = 0;
};
