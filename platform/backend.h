#pragma once

#include <memory>
#include <string>

#include "platform/accessible_grid.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/timer_service.h"

class TForm;
class TLabel;

// A form's window in the window system.
class FormBinding {
public:
    virtual ~FormBinding() = default;
    virtual void Show() = 0;
    // Shows the form's surface and labels anew within this part of the client area.
    virtual void Invalidate(const PixelRect& area) = 0;
    // The form's canvas drew: once the event being handled is done, show the drawn area
    // (TForm::TakeDrawnBoxes). Called once until that area is taken.
    virtual void Drawn() = 0;
    // For assistive technologies: a cell of the form's grid changed its state (every cell that
    // changes: kept current for the asking), the keyboard moved in the grid, a label's caption
    // changed.
    virtual void GridCellChanged(GridCell) {}
    // Says a cell's new state now to whoever listens (a screen reader), as a check box's toggle
    // is told: the form tells only what is worth the listener's time (the cell under the keyboard).
    virtual void GridCellNews(GridCell) {}
    virtual void GridFocusMoved() {}
    virtual void LabelChanged(const TLabel&) {}
    // Says a short text now to whoever listens (a screen reader), as news of the part that has
    // the keyboard.
    virtual void Announce(const std::string&) {}
};

// What the components need of the window system. One implementation talks to the toolkit,
// another stands in for it in tests.
class Backend {
public:
    virtual ~Backend() = default;
    virtual TimerService& Timers() = 0;
    virtual TextExtent MeasureText(const TFont& font, const std::string& text) = 0;
    // Modal: returns when the user has dismissed it.
    virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;
    virtual std::unique_ptr<FormBinding> BindForm(TForm& form) = 0;
    // A text of the program's own in the player's language (see platform/translation.h); as
    // written where there is no translation.
    virtual std::string Translate(const char* /*context*/, const char* source_text) { return source_text; }
    virtual void RunMessageLoop() = 0;
    virtual void QuitMessageLoop() = 0;
};
