/*
 * Turns a script into commands line by line and stops at the first line it cannot accept. Parse
 * splits a line into words, finds the first one in kCommands and checks the word count; only then
 * may ReadArguments fill in the command, because it indexes the words without checking. Text goes
 * the other way and spells a command as a line. CheckSnapshotPaths is a separate pass over parsed
 * commands that asks the file system about their files, so parsing itself touches none.
 */
#include "script_parser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <variant>

#include "platform/text_quote.h"

namespace script {
namespace {

// Newline is absent because Parse has already cut the text there. \r counts, so a CR LF ending
// leaves nothing on the last word.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The views point into the caller's text and hold only while it lives. A blank line gives an empty
// list.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        // Spaces at the end of a line bring i to the end with no word after them; this test keeps
        // an empty word out.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

struct Syntax {
    std::string_view Name;
    Action What;
    std::string_view Arguments;  // as the usage shows them
    int Fewest;                  // words after the command's name
    int Most;
};

constexpr std::string_view kPointArguments = " X Y [left|right|middle]";

// TimersOk has no row: both forms of timers start as TimersFail and ReadArguments tells them
// apart. A new command needs a row here, a case in Text and, if it takes arguments, one in
// ReadArguments.
const Syntax kCommands[] = {
    {"menu", Action::Menu, " N1..N6", 1, 1},
    {"click", Action::Click, kPointArguments, 2, 3},
    {"press", Action::Press, kPointArguments, 2, 3},
    {"release", Action::Release, kPointArguments, 2, 3},
    {"doubleclick", Action::DoubleClick, kPointArguments, 2, 3},
    {"wait", Action::Wait, " MS", 1, 1},
    {"timers", Action::TimersFail, " fail|ok", 1, 1},
    {"expose", Action::Expose, "", 0, 0},
    {"maximize", Action::Maximize, "", 0, 0},
    {"restore", Action::Restore, "", 0, 0},
    {"snapshot", Action::Snapshot, " FILE", 1, 1},
    {"print", Action::Print, "", 0, 0},
    {"close", Action::Close, "", 0, 0},
};

struct ButtonName {
    std::string_view Name;
    MouseButton Button;
};
constexpr ButtonName kButtons[] = {
    {"left", MouseButton::Left}, {"right", MouseButton::Right}, {"middle", MouseButton::Middle}};

// A whole word of decimal digits, optionally negative, within [low, high]; otherwise why not.
std::variant<std::int64_t, std::string> Number(std::string_view word, std::int64_t low, std::int64_t high,
                                               std::string_view what) {
    // Only a minus is skipped; a plus fails the digit test, so "+5" is not a number.
    const std::size_t digits = word.starts_with('-') ? 1 : 0;
    if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string_view::npos) {
        return "not a number: " + Quoted(word);
    }
    std::int64_t value = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    // On overflow from_chars leaves value at 0, which may lie within the range, so the bounds
    // alone would let the word pass.
    if (fault == std::errc::result_out_of_range || value < low || value > high) {
        return "out of range: " + Quoted(word) + " (" + std::string(what) + " " + std::to_string(low) + " to " +
               std::to_string(high) + ")";
    }
    return value;
}

// Fills in the command's arguments; the words are known to be as many as the command takes.
std::optional<std::string> ReadArguments(Command& command, const std::vector<std::string_view>& words) {
    switch (command.What) {
        case Action::Menu: {
            const std::string_view entry = words[1];
            // The length comes first, so both characters exist when read and "N11" is not taken
            // for N1.
            if (entry.size() != 2 || entry[0] != 'N' || entry[1] < '1' || entry[1] > '6') {
                return "no menu entry " + Quoted(entry) + " (N1 to N6)";
            }
            command.Entry = entry[1] - '1';
            return std::nullopt;
        }
        case Action::Click:
        case Action::Press:
        case Action::Release:
        case Action::DoubleClick: {
            int* const targets[] = {&command.X, &command.Y};
            for (int i = 0; i < 2; ++i) {
                // The range check also means that the narrowing to int below loses nothing.
                auto value = Number(words[1 + i], -kCoordinateLimit, kCoordinateLimit, "a coordinate is");
                if (auto* reason = std::get_if<std::string>(&value)) return *reason;
                *targets[i] = static_cast<int>(std::get<std::int64_t>(value));
            }
            // Four words are the name, X, Y and a button; with three, the button keeps its
            // default.
            if (words.size() == 4) {
                const ButtonName* found = nullptr;
                for (const ButtonName& button : kButtons) {
                    if (button.Name == words[3]) found = &button;
                }
                if (found == nullptr) return "no mouse button " + Quoted(words[3]) + " (left, right or middle)";
                command.Button = found->Button;
            }
            return std::nullopt;
        }
        case Action::Wait: {
            auto value = Number(words[1], 0, kLongestRun, "a wait is");
            if (auto* reason = std::get_if<std::string>(&value)) return *reason;
            command.Milliseconds = std::get<std::int64_t>(value);
            return std::nullopt;
        }
        case Action::TimersFail:
            // The table already gave TimersFail, so only "ok" changes the action.
            if (words[1] == "ok") {
                command.What = Action::TimersOk;
            } else if (words[1] != "fail") {
                return "timers takes \"fail\" or \"ok\", not " + Quoted(words[1]);
            }
            return std::nullopt;
        case Action::Snapshot:
            // Copied, because the word is a view into the script's text and the command may
            // outlive that.
            command.File = std::string(words[1]);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Whether the program is over once this command has run, whatever came before.
bool EndsProgram(const Command& command) {
    // Entry counts from 0, so 5 is N6.
    return command.What == Action::Close || (command.What == Action::Menu && command.Entry == 5);
}

// Why a file cannot be made or written at this path, or nothing.
std::optional<std::string> CannotWrite(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        // stat follows symbolic links, so a link is judged by what it leads to.
        if (S_ISDIR(status.st_mode)) return "is a folder";
        // A character device such as /dev/null passes; a fifo, a socket or a block device does
        // not.
        if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) return "is neither a plain file nor a device";
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return std::nullopt;
    }
    // With ENOENT the file may still be made. ENOTDIR goes on too, because the folder checks give
    // a clearer reason: for "old.ppm/new.ppm" they name "old.ppm" as not a folder.
    if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
    const std::size_t slash = path.rfind('/');
    // "new.ppm" gives ".", "/new.ppm" gives "/" and "out/new.ppm" gives "out". The root needs its
    // own case, as nothing stands before its slash.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) return "no folder " + Quoted(folder, 200) + ": " + std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return Quoted(folder, 200) + " is not a folder";
    // Making a file takes both write and search permission on its folder. access goes by the real
    // user id, not the effective one.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + Quoted(folder, 200) + " is not writable: " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace

std::string Quoted(std::string_view word, std::size_t longest) { return QuotedText(word, longest); }

// For a command that Parse made, the line reads back as the same command except for its line
// number. A file name with white space in it would not survive this, but Parse cannot produce one.
std::string Text(const Command& command) {
    const auto point = [&command](std::string_view name) {
        std::string text = std::string(name) + ' ' + std::to_string(command.X) + ' ' + std::to_string(command.Y);
        // A line without a button means left, so "click 25 25 left" comes back as "click 25 25".
        if (command.Button != MouseButton::Left) {
            for (const ButtonName& button : kButtons) {
                if (button.Button == command.Button) text += ' ' + std::string(button.Name);
            }
        }
        return text;
    };
    switch (command.What) {
        case Action::Menu: return "menu N" + std::to_string(command.Entry + 1);
        case Action::Click: return point("click");
        case Action::Press: return point("press");
        case Action::Release: return point("release");
        case Action::DoubleClick: return point("doubleclick");
        case Action::Wait: return "wait " + std::to_string(command.Milliseconds);
        case Action::TimersFail: return "timers fail";
        case Action::TimersOk: return "timers ok";
        case Action::Expose: return "expose";
        case Action::Maximize: return "maximize";
        case Action::Restore: return "restore";
        case Action::Snapshot: return "snapshot " + command.File;
        case Action::Print: return "print";
        case Action::Close: return "close";
    }
    return {};
}

ParseResult Parse(std::string_view text) {
    ParseResult result;
    // Drops the commands read so far, so that a failure never comes with part of a script.
    const auto fail = [&result](int line, std::string reason) {
        result.Commands.clear();
        result.Failure = Error{line, std::move(reason)};
        return result;
    };
    bool ended = false;
    std::int64_t waited = 0;
    int line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        // After a last line without a newline this is one past the size, which ends the loop as
        // well.
        start = end + 1;
        ++line_number;

        const std::vector<std::string_view> words = Words(line);
        // Skipped before the test for the end, so comments and blank lines may follow close. A #
        // later in a line is an ordinary word.
        if (words.empty() || words[0].starts_with('#')) continue;
        if (ended) return fail(line_number, "the program has ended");

        const Syntax* syntax = nullptr;
        for (const Syntax& candidate : kCommands) {
            if (candidate.Name == words[0]) syntax = &candidate;
        }
        if (syntax == nullptr) return fail(line_number, "unknown command " + Quoted(words[0]));
        const int arguments = static_cast<int>(words.size()) - 1;
        if (arguments < syntax->Fewest || arguments > syntax->Most) {
            return fail(line_number, "wrong number of words: usage is \"" + std::string(syntax->Name) +
                                         std::string(syntax->Arguments) + "\"");
        }
        Command command;
        command.What = syntax->What;
        command.Line = line_number;
        if (auto reason = ReadArguments(command, words)) return fail(line_number, std::move(*reason));
        // Milliseconds stays 0 for other commands. One wait is at most kLongestRun and the sum is
        // checked at once, so it cannot pass twice that limit or overflow.
        waited += command.Milliseconds;
        if (waited > kLongestRun) {
            return fail(line_number, "the waits come to more than " + std::to_string(kLongestRun) +
                                         " ms in all (an hour of the game)");
        }
        // Plain assignment is enough: once this is true, the next command is refused before it
        // gets here.
        ended = EndsProgram(command);
        result.Commands.push_back(std::move(command));
    }
    return result;
}

// Nothing is opened or created, so the answer holds only for the moment of the check.
std::optional<Error> CheckSnapshotPaths(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
        if (command.What != Action::Snapshot) continue;
        if (auto reason = CannotWrite(command.File)) {
            return Error{command.Line, "cannot write " + Quoted(command.File, 200) + ": " + *reason};
        }
    }
    return std::nullopt;
}

}  // namespace script
