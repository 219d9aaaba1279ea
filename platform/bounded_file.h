#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// A file named from outside the program (a command line's argument), read whole within a size
// limit: never more than one byte past it. A regular file larger than the limit is refused by its
// size alone, before a byte of it is read; a folder is refused as one. Anything else (a pipe, a
// FIFO, a device) is read until its end comes, but for no longer than `patience`, so that a FIFO
// no one writes to or a terminal cannot hold the program up.
struct BoundedRead {
    std::optional<std::string> Bytes;
    bool TooLarge = false;  // refused for its size
    std::string Fault;      // else why not, in a few words: errno's account, or what was wrong
};

inline constexpr std::chrono::milliseconds kReadPatience{500};

BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit,
                            std::chrono::milliseconds patience = kReadPatience);
