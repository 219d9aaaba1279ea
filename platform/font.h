#pragma once

#include <string>

#include "platform/color.h"

struct TFont {
    std::string Name;
    int Height = -11;  // negative: the height of the characters in pixels
    bool Italic = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

struct TextExtent {
    int Width = 0;   // the text's advance
    int Height = 0;  // the font's line height
    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};
