#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/accessible_grid.h"
#include "platform/backend.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/surface.h"

enum class TMouseButton { Left, Right, Middle };

// The keys a form hears of, by their virtual-key codes.
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
// Letters by their key: the key of that letter in a Latin layout, and the key at its place on a
// US keyboard in a layout without Latin letters (a Russian layout's П is G, К is R, Т is N).
inline constexpr int VK_G = 0x47;
inline constexpr int VK_N = 0x4E;
inline constexpr int VK_R = 0x52;

class TApplication;
class TLabel;
class TMainMenu;

// A window with a client area to draw on, labels, a menu bar and a click event.
// The fields are the form's description; the window is made from them when it is created.
class TForm {
public:
    explicit TForm(TApplication& application);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    int Left = 0;
    int Top = 0;
    std::string Caption;
    // What the window is, for assistive technologies (a screen reader says it where a sighted
    // user reads the title bar's caption); the caption where empty.
    std::string AccessibleName;
    std::string AccessibleDescription;
    TColor Color = clSkyBlue;
    TFont Font{"MS Sans Serif", -11, false};
    TMainMenu* Menu = nullptr;
    // A click, handed the client point where it was released.
    std::function<void(TPoint)> OnClick;
    // A key pressed while the client area has the keyboard (and the menu bar is not being
    // navigated), with no modifier held but Shift with N.
    std::function<void(int key, bool shift)> OnKeyDown;
    // The client area took the keyboard from the keyboard (Tab, or the menu bar left by a key),
    // not from a click: the form may show where the keyboard is.
    std::function<void()> OnKeyboardEnter;
    // What the form draws by hand, described for assistive technologies; none if nothing.
    AccessibleGrid* Grid = nullptr;
    // What the form is doing, in a short phrase for assistive technologies: shown to them as the
    // window's status bar (none where unset), with no pixel of its own on the screen. Asked for
    // when read (a screen reader's status bar command): it sends no event of its own, so that a
    // generation sends no more than it did.
    std::function<std::string()> AccessibleStatus;

    int ClientWidth() const { return client_width_; }
    int ClientHeight() const { return client_height_; }
    void SetClientSize(int width, int height);

    TCanvas& Canvas() { return canvas_; }
    // The client area's retained pixels, which the window shows under the labels.
    const Surface& ClientSurface() const { return surface_; }
    const std::vector<TLabel*>& Labels() const { return labels_; }

    // Makes the window in the window system; done once, by CreateForm. Every pixel number of the
    // form is a logical pixel: on a screen of higher density the window system shows the whole
    // window at the screen's scale, board, labels and menu bar alike. (The old platform scaled
    // only the window's size and its labels by the text height, and left the board drawn at its
    // unscaled pixels in a corner; this program scales it all as one.)
    void CreateHandle();
    // The window in the window system, once CreateHandle has made it.
    FormBinding* Binding() const { return binding_.get(); }
    void Show();
    // A request to close the window; closing the main form ends the program.
    void Close();

    // The window system reports the new size of the client area.
    void ClientResized(int width, int height);
    // Button events on the client area, as the window system reports them. A click is a press of
    // the left button on the client area but not on a label, released inside the client area;
    // the second press of a double click makes none.
    void MouseDown(TMouseButton button, TPoint client_point, bool double_click);
    void MouseUp(TMouseButton button, TPoint client_point);
    // Raises OnClick for a click released at this point.
    void Click(TPoint client_point);
    // Raises OnKeyDown.
    void KeyDown(int key, bool shift = false);
    // Raises OnKeyboardEnter.
    void KeyboardEnter();

    // The keyboard's place in the client area: an outline the window shows over the surface
    // (it is no part of the surface's pixels) until it is hidden.
    void ShowFocusOutline(const PixelRect& box);
    void HideFocusOutline();
    const std::optional<PixelRect>& FocusOutline() const { return focus_outline_; }

    // Tell the window, for assistive technologies.
    void GridCellChanged(GridCell cell);
    void GridCellNews(GridCell cell);
    void GridFocusMoved();
    void LabelChanged(const TLabel& label);
    // Says a short text to a screen reader now, as news of the part that has the keyboard.
    void Announce(const std::string& text);

    void Invalidate(const PixelRect& area);
    // What the drawing changed on the surface since the last call, in a few boxes (Surface::TakeDrawnBoxes),
    // for the window to show: only the pixels that differ from what it showed before.
    std::vector<PixelRect> TakeDrawnBoxes();
    TextExtent MeasureText(const TFont& font, const std::string& text) const;
    void AddLabel(TLabel& label) { labels_.push_back(&label); }

    // The label at a client point, if any: presses there belong to it.
    const TLabel* LabelAt(TPoint client_point) const;
    bool InClientArea(TPoint client_point) const;

private:
    void Drawn();

    TApplication& application_;
    int client_width_ = 0;
    int client_height_ = 0;
    Surface surface_;
    TCanvas canvas_;
    std::vector<TLabel*> labels_;
    std::unique_ptr<FormBinding> binding_;
    std::optional<PixelRect> focus_outline_;
    bool left_pressed_ = false;
    bool drawn_reported_ = false;
};
