#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from outside the program (a word of a script, a name from the environment) as a message
// repeats it: in double quotes, bytes other than printable ASCII (and the quote and backslash)
// escaped as \xNN, and more than `longest` bytes cut short with an ellipsis. So a message stays
// one short line, and nothing in the text can reach a terminal as a control sequence.
std::string QuotedText(std::string_view text, std::size_t longest = 40);
