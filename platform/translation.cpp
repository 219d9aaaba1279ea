/*
 * Asks the current application's platform for translations, and fills numbered places in a single
 * pass over the text.
 */
#include "platform/translation.h"

#include <vector>

#include "platform/application.h"

std::string Translate(const char* context, const char* source_text) {
    if (Application == nullptr) return source_text;
    return Application->Platform().Translate(context, source_text);
}

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> arguments) {
    const std::vector<std::string_view> values(arguments);
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // A number past the arguments stays as written; only one digit is read, so %12 is %1
        // followed by 2.
        if (text[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
            // Not scanned again: a %2 inside an argument stays as it is.
            filled += values[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
