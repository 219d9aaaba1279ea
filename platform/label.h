#pragma once

#include <string>

#include "platform/font.h"
#include "platform/geometry.h"

class TForm;

// A caption painted by its form on the form's colour. It sizes itself to its text.
class TLabel {
public:
    TLabel(TForm& owner, int left, int top, TFont font, std::string caption = {});
    TLabel(const TLabel&) = delete;
    TLabel& operator=(const TLabel&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    // What a screen reader reads for the label, in the player's language; the caption where empty.
    std::string AccessibleName;

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    PixelRect Bounds() const { return bounds_; }
    const TFont& Font() const { return font_; }

private:
    void AdjustBounds();

    TForm& owner_;
    TFont font_;
    std::string caption_;
    PixelRect bounds_;
};
