// Text from outside the program as messages repeat it.
#include <string>

#include <gtest/gtest.h>

#include "platform/text_quote.h"

namespace {

TEST(QuotedText, PrintableShortAndQuoted) {
    // The three UTF-8 bytes of the ellipsis. It stands before the closing quote and is not counted
    // in `longest`.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        const char* name;
        std::string text;
        std::size_t longest;
        std::string quoted;
    };
    // The text with a NUL is given its length, 6, because a string built from the literal alone
    // would end at the NUL. The cut at 3 bytes keeps the first byte of the second two-byte
    // character and escapes it like the others.
    const Case cases[] = {
        {"plain", ":0", 40, "\":0\""},
        {"empty", "", 40, "\"\""},
        {"exactly as long as allowed", std::string(40, 'y'), 40, "\"" + std::string(40, 'y') + "\""},
        {"a byte too long", std::string(41, 'y'), 40, "\"" + std::string(40, 'y') + ellipsis + "\""},
        {"escape sequences", "\x1b[2J\x1b]0;title\x07", 40, "\"\\x1B[2J\\x1B]0;title\\x07\""},
        {"NUL, DEL, line breaks", std::string("a\0b\x7f\r\n", 6), 40, "\"a\\x00b\\x7F\\x0D\\x0A\""},
        {"quote and backslash", "say \"\\\"", 40, "\"say \\x22\\x5C\\x22\""},
        {"beyond ASCII, cut inside a character", "\xd0\x9f\xd0\xb8", 3, "\"\\xD0\\x9F\\xD0" + ellipsis + "\""},
        {"cut counts bytes, not escapes", std::string(100, '\x1b'), 2, "\"\\x1B\\x1B" + ellipsis + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuotedText(c.text, c.longest), c.quoted);
    }
    // Called without a length, which shows that the default is 40.
    EXPECT_EQ(QuotedText(std::string(100000, 'x')), "\"" + std::string(40, 'x') + ellipsis + "\"");
}

}  // namespace
