#pragma once

#include <optional>
#include <string>

#include "life/pattern.h"

// A pattern file named on the command line: read within kLongestPatternFile and checked whole.
struct PatternFileResult {
    std::optional<Pattern> Read;
    std::string Fault;  // else what is wrong, in one line of its own: "line 3: unknown character 'z' ..."
};

PatternFileResult ReadPatternFile(const std::string& path);

// The file's name without its folders, as a screen reader is told where a board came from.
std::string PatternFileName(const std::string& path);
