#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"

// The language of life-script, one command a line, checked as a whole before anything runs. Its
// commands are also what the model tests drive the window with, so a run they report can be
// played again as a script.
namespace script {

enum class Action {
    Menu,         // Entry: 0 for N1 ... 5 for N6
    Click,        // X, Y, Button
    Press,        // X, Y, Button
    Release,      // X, Y, Button
    DoubleClick,  // X, Y, Button: the second press of a double click
    Wait,         // Milliseconds
    TimersFail,
    TimersOk,
    Expose,
    Maximize,
    Restore,
    Snapshot,  // File
    Pattern,   // File: the board laid out from a pattern file, as `life FILE` lays it out
    Print,
    Close,
};

using MouseButton = TMouseButton;

struct Command {
    Action What = Action::Print;
    int Line = 0;  // 1 for the script's first line; 0 for a command not read from a script
    int Entry = 0;
    int X = 0;
    int Y = 0;
    MouseButton Button = MouseButton::Left;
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
// What a script may ask for, so that no script runs for long: its size, and the virtual time of
// all its waits together (an hour of the game, some 7,200 generations, takes a second or two).
inline constexpr std::size_t kLongestScript = 256 * 1024;
inline constexpr std::int64_t kLongestRun = 3600000;

ParseResult Parse(std::string_view text);

// The command as a script line says it: Parse(Text(c)) gives c back, but for its line number.
std::string Text(const Command& command);

// The first snapshot of these that could not be written, told as a bad line: a name with a control
// byte, a file in a folder that is missing or not writable, a folder, or something other than a
// plain file or a device.
std::optional<Error> CheckSnapshotPaths(const std::vector<Command>& commands);

// A word as an error message repeats it: quoted, bytes other than printable ASCII (and the quote
// and backslash) escaped as \xNN, and more than `longest` bytes cut short with an ellipsis.
std::string Quoted(std::string_view word, std::size_t longest = 40);

}  // namespace script
