#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "virtual_clock.h"

// The window system stood in for: time from a virtual clock, error boxes recorded and dismissed,
// text measured with a fixed advance per character, windows that exist only as their surfaces and
// note what they are told for assistive technologies.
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
    // What the forms tell their windows for assistive technologies from now on, in order; noted
    // only when asked for, as a long game would pile up a note for every cell that changed.
    void NoteAccessibility() {
        noting_ = true;
        changed_cells_.clear();
        cell_news_.clear();
        focus_moves_ = 0;
        announcements_.clear();
    }
    const std::vector<GridCell>& ChangedCells() const { return changed_cells_; }
    // The cells whose new state was said (FormBinding::GridCellNews).
    const std::vector<GridCell>& CellNews() const { return cell_news_; }
    int FocusMoves() const { return focus_moves_; }
    const std::vector<std::string>& Announcements() const { return announcements_; }
    const std::vector<ErrorBox>& ErrorBoxes() const { return error_boxes_; }
    int QuitRequests() const { return quit_requests_; }

private:
    VirtualClock clock_;
    std::vector<ErrorBox> error_boxes_;
    int quit_requests_ = 0;
    std::vector<GridCell> changed_cells_;
    std::vector<GridCell> cell_news_;
    int focus_moves_ = 0;
    std::vector<std::string> announcements_;
    bool noting_ = false;

    friend class HeadlessForm;
};
