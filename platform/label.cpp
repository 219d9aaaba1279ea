/*
 * Fits a label's box to its text, measured by the owner form, with the top-left corner fixed.
 */
#include "platform/label.h"

#include "platform/form.h"

TLabel::TLabel(TForm& owner, int left, int top, TFont font, std::string caption)
    : owner_(owner), font_(std::move(font)), caption_(std::move(caption)), bounds_{left, top, left, top} {
    owner_.AddLabel(*this);
    AdjustBounds();
}

void TLabel::SetCaption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    AdjustBounds();
    owner_.LabelChanged(*this);
}

void TLabel::AdjustBounds() {
    const PixelRect old = bounds_;
    // An empty caption is measured as one blank, so the label keeps a line's height.
    const TextExtent extent = owner_.MeasureText(font_, caption_.empty() ? std::string(" ") : caption_);
    bounds_.Right = bounds_.Left + extent.Width;
    bounds_.Bottom = bounds_.Top + extent.Height;
    // The union also clears what a shorter caption uncovers: going from width 50 to 30 still
    // invalidates all 50.
    owner_.Invalidate(old.United(bounds_));
}
