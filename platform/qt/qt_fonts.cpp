/*
 * Converts the form library's fonts to Qt's and measures text in them, building each font with its
 * metrics on first request and reusing the stored pair afterwards.
 */
#include "platform/qt/qt_fonts.h"

#include <algorithm>
#include <cstdlib>

namespace {

QFont ToQFont(const TFont& font) {
    QFont result(QString::fromStdString(font.Name));
    // The sign is dropped, so -11 and 11 both give 11 pixels; 0 becomes 1, as Qt rejects a pixel
    // size of zero.
    result.setPixelSize(std::max(1, std::abs(font.Height)));
    result.setItalic(font.Italic);
    return result;
}

}  // namespace

const QtFonts::Entry& QtFonts::For(const TFont& font) {
    const auto key = std::make_tuple(font.Name, font.Height, font.Italic);
    auto found = fonts_.find(key);
    if (found == fonts_.end()) {
        const QFont qt_font = ToQFont(font);
        found = fonts_.emplace(key, Entry{qt_font, QFontMetrics(qt_font)}).first;
    }
    // Stays valid as more fonts are added: a std::map does not move its entries.
    return found->second;
}

TextExtent QtFonts::Measure(const TFont& font, const std::string& text) {
    const QFontMetrics& metrics = For(font).Metrics;
    // The height is the font's, whatever the text: an empty string is 0 wide but still one line
    // high.
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}
