/*
 * Builds the quoted copy byte by byte, so the limit counts input bytes, not the escapes they grow
 * into.
 */
#include "platform/text_quote.h"

std::string QuotedText(std::string_view text, std::size_t longest) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            quoted += static_cast<char>(byte);
        } else {
            // The high four bits give the first digit: byte 0x1B becomes \x1B.
            quoted += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    if (text.size() > longest) quoted += "\xE2\x80\xA6";  // …
    return quoted + "\"";
}
