/*
 * Reads a pattern file into a pattern or a one-line fault, and cuts a path down to the name shown
 * for it.
 */
#include "control/pattern_file.h"

#include "platform/bounded_file.h"

PatternFileResult ReadPatternFile(const std::string& path) {
    const BoundedRead file = ReadBoundedFile(path, kLongestPatternFile);
    if (file.TooLarge) {
        return {std::nullopt, "larger than " + std::to_string(kLongestPatternFile) + " bytes, the most a pattern file may be"};
    }
    if (!file.Bytes) return {std::nullopt, file.Fault};
    PatternResult parsed = ParsePattern(*file.Bytes);
    if (parsed.Failure) return {std::nullopt, DescribeFailure(*parsed.Failure)};
    return {std::move(parsed.Read), {}};
}

std::string PatternFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in a slash has nothing after it, so the whole path is the name: "boards/"
    // stays "boards/".
    return name.empty() ? path : name;
}
