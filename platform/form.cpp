/*
 * Holds a window's client-area state and passes traffic between the window system and the form's
 * handlers. Input comes in through calls such as MouseDown and KeyDown, and handlers run inside
 * RaiseEvent. Changes go out through the binding that CreateHandle makes; before that, notices are
 * dropped, though the canvas can already be drawn on.
 */
#include "platform/form.h"

#include "platform/application.h"
#include "platform/label.h"

TForm::TForm(TApplication& application)
    : application_(application), surface_(0, 0, Color), canvas_(surface_) {
    // Capturing this is sound because a form can be neither copied nor moved.
    canvas_.OnDrawn = [this] { Drawn(); };
}

TForm::~TForm() = default;

void TForm::SetClientSize(int width, int height) {
    client_width_ = width;
    client_height_ = height;
    surface_.GrowTo(width, height, Color);
}

void TForm::CreateHandle() {
    if (binding_) return;
    surface_.GrowTo(client_width_, client_height_, Color);
    binding_ = application_.Platform().BindForm(*this);
}

void TForm::Show() {
    CreateHandle();
    binding_->Show();
}

void TForm::Close() {
    if (application_.MainForm() == this) application_.Terminate();
}

void TForm::ClientResized(int width, int height) {
    client_width_ = width;
    client_height_ = height;
    surface_.GrowTo(width, height, Color);
}

void TForm::MouseDown(TMouseButton button, TPoint client_point, bool double_click) {
    if (button != TMouseButton::Left) return;
    // Each left press overwrites the flag, so a press whose release never arrived leaves nothing
    // behind.
    left_pressed_ = !double_click && InClientArea(client_point) && LabelAt(client_point) == nullptr;
}

void TForm::MouseUp(TMouseButton button, TPoint client_point) {
    if (button != TMouseButton::Left || !left_pressed_) return;
    // Cleared even when the release falls outside, so a later release without its own press raises
    // no click.
    left_pressed_ = false;
    if (InClientArea(client_point)) Click(client_point);
}

bool TForm::InClientArea(TPoint point) const {
    return point.X >= 0 && point.Y >= 0 && point.X < client_width_ && point.Y < client_height_;
}

void TForm::Click(TPoint client_point) {
    if (OnClick) RaiseEvent([&] { OnClick(client_point); });
}

void TForm::KeyDown(int key, bool shift) {
    if (OnKeyDown) RaiseEvent([&] { OnKeyDown(key, shift); });
}

void TForm::KeyboardEnter() {
    if (OnKeyboardEnter) RaiseEvent([&] { OnKeyboardEnter(); });
}

void TForm::ShowFocusOutline(const PixelRect& box) {
    if (focus_outline_ == box) return;
    // The old box must be invalidated before it is overwritten, or the outline would stay on the
    // screen there.
    if (focus_outline_) Invalidate(*focus_outline_);
    focus_outline_ = box;
    Invalidate(box);
}

void TForm::HideFocusOutline() {
    if (!focus_outline_) return;
    Invalidate(*focus_outline_);
    focus_outline_.reset();
}

void TForm::GridCellChanged(GridCell cell) {
    if (binding_) binding_->GridCellChanged(cell);
}

void TForm::GridCellNews(GridCell cell) {
    if (binding_) binding_->GridCellNews(cell);
}

void TForm::GridFocusMoved() {
    if (binding_) binding_->GridFocusMoved();
}

void TForm::Announce(const std::string& text) {
    if (binding_ && !text.empty()) binding_->Announce(text);
}

void TForm::LabelChanged(const TLabel& label) {
    if (binding_) binding_->LabelChanged(label);
}

void TForm::Drawn() {
    // A generation draws 800 discs: the window hears of it once, and shows it all at once.
    if (drawn_reported_ || !binding_) return;
    // Set before the call: if the window takes the boxes during it, the flag must end up false, or
    // later drawing would go unreported.
    drawn_reported_ = true;
    binding_->Drawn();
}

std::vector<PixelRect> TForm::TakeDrawnBoxes() {
    // Lets the next drawing call notify the window again.
    drawn_reported_ = false;
    return surface_.TakeDrawnBoxes();
}

void TForm::Invalidate(const PixelRect& area) {
    if (binding_ && !area.Empty()) binding_->Invalidate(area);
}

TextExtent TForm::MeasureText(const TFont& font, const std::string& text) const {
    return application_.Platform().MeasureText(font, text);
}

const TLabel* TForm::LabelAt(TPoint point) const {
    for (const TLabel* label : labels_) {
        const PixelRect box = label->Bounds();
        // Right and bottom edges are exclusive: a box from 10 to 50 takes 10 to 49. Where labels
        // overlap, the one added first wins.
        if (point.X >= box.Left && point.X < box.Right && point.Y >= box.Top && point.Y < box.Bottom) {
            return label;
        }
    }
    return nullptr;
}
