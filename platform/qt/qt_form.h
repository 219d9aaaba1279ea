#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/form.h"

class ClientArea;
class FormAccessibility;
class FormWindow;
class QMenuBar;
class QtFonts;
class X11ButtonPositions;

// A form's window in Qt: the top-level window with its menu bar and client area, made from the
// form's description.
class QtFormBinding final : public FormBinding {
public:
    QtFormBinding(TForm& form, QtFonts& fonts, const X11ButtonPositions& button_positions);
    ~QtFormBinding() override;

    void Show() override;
    void Invalidate(const PixelRect& area) override;
    void Drawn() override;
    void GridCellNews(GridCell cell) override;
    void GridFocusMoved() override;
    void LabelChanged(const TLabel& label) override;
    void Announce(const std::string& text) override;

    TForm& Form() const { return form_; }
    FormWindow& Window() const { return *window_; }
    ClientArea& Client() const;
    QMenuBar& MenuBar() const;

private:
    void ShowDrawnArea();

    TForm& form_;
    FormAccessibility* accessibility_ = nullptr;  // owned by the client area
    std::unique_ptr<FormWindow> window_;
};

// The Qt window of a form whose window Qt made (after TForm::CreateHandle).
QtFormBinding& QtWindowOf(const TForm& form);
