#pragma once

#include <map>
#include <string>
#include <tuple>

#include <QFont>
#include <QFontMetrics>

#include "platform/font.h"

// The form library's fonts as Qt has them, each looked up once: finding a font costs far more
// than using it, and labels are measured on every tick and painted on every repaint.
class QtFonts {
public:
    struct Entry {
        QFont Font;
        QFontMetrics Metrics;
    };

    const Entry& For(const TFont& font);
    TextExtent Measure(const TFont& font, const std::string& text);

private:
    std::map<std::tuple<std::string, int, bool>, Entry> fonts_;
};
