#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The language of life-script: one command a line, checked as a whole before anything runs.
namespace script {

enum class Action {
    Menu,         // Entry: 0 for N1 ... 5 for N6
    Click,        // X, Y
    Press,        // X, Y
    Release,      // X, Y
    DoubleClick,  // X, Y: the second press of a double click
    Wait,         // Milliseconds
    TimersFail,
    TimersOk,
    Expose,
    Maximize,
    Restore,
    Snapshot,  // File
    Print,
    Close,
};

struct Command {
    Action What = Action::Print;
    int Line = 0;  // 1 for the script's first line
    int Entry = 0;
    int X = 0;
    int Y = 0;
    std::int64_t Milliseconds = 0;
    std::string File;
    friend bool operator==(const Command&, const Command&) = default;
};

struct Error {
    int Line = 0;
    std::string Reason;
    friend bool operator==(const Error&, const Error&) = default;
};

// The commands of a script, or its first bad line; never both, so a bad script runs nothing.
struct ParseResult {
    std::vector<Command> Commands;
    std::optional<Error> Failure;
};

// Far beyond any screen, and within what a Qt widget can be (QWIDGETSIZE_MAX), so the window
// system's arithmetic on a point never overflows.
inline constexpr int kCoordinateLimit = 16777215;
inline constexpr std::int64_t kLongestWait = 2147483647;

ParseResult Parse(std::string_view text);

// Whether the program is over once this command has run, whatever came before.
bool EndsProgram(const Command& command);

}  // namespace script
