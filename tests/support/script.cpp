/*
 * Turns script text into Commands and back, and checks snapshot paths before a run. Parse splits
 * the text into lines and words, looks the first word up in kCommands, checks the word count
 * against that row and leaves the arguments to ReadArguments. Text goes the other way using the
 * same table and button names, so the two directions share one spelling. Faults travel as optional
 * strings that hold a reason, or nothing on success, and the callers add the line number.
 */
#include "script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/text_quote.h"

namespace script {
namespace {

// The carriage return counts as space, so lines ending in CR LF read the same as those ending in
// LF. The newline is absent because Parse has already split on it.
constexpr std::string_view kSpace = " \t\r\v\f";

// The words are views into the line, so they are valid only as long as the script's text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::size_t start = line.find_first_not_of(kSpace); start != std::string_view::npos;) {
        // The last word may have no space after it: find_first_of then gives npos, which min cuts
        // to the line's size. The next search starts at that size, finds nothing and ends the
        // loop.
        const std::size_t end = std::min(line.find_first_of(kSpace, start), line.size());
        words.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(kSpace, end);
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

// "timers" reads as TimersFail or TimersOk.
constexpr Syntax kCommands[] = {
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
    {"pattern", Action::Pattern, " FILE", 1, 1},
    {"print", Action::Print, "", 0, 0},
    {"close", Action::Close, "", 0, 0},
};

// In the order of MouseButton.
constexpr std::string_view kButtons[] = {"left", "right", "middle"};

std::string_view NameOf(Action what) {
    // TimersOk has no row of its own in the table, as both timer commands share the name "timers".
    if (what == Action::TimersOk) what = Action::TimersFail;
    // The result is dereferenced unchecked, which holds because every Action but TimersOk has a
    // row. A new Action needs one too.
    return std::find_if(std::begin(kCommands), std::end(kCommands), [what](const Syntax& s) { return s.What == what; })
        ->Name;
}

// A whole word of decimal digits, optionally negative, within [low, high] into `value`; otherwise why not.
std::optional<std::string> Number(std::string_view word, std::int64_t low, std::int64_t high, std::string_view what,
                                  std::int64_t& value) {
    const std::size_t digits = word.starts_with('-') ? 1 : 0;
    // Checked before from_chars, which would stop quietly at the first character that is no digit
    // and read "12x" as 12. The size test catches a lone "-".
    if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string_view::npos) {
        return "not a number: " + Quoted(word);
    }
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
    // On overflow from_chars leaves `value` as it was, and the callers' 0 would pass the range
    // test, so the fault has to be tested as well.
    if (fault == std::errc::result_out_of_range || value < low || value > high) {
        return "out of range: " + Quoted(word) + " (" + std::string(what) + " " + std::to_string(low) + " to " +
               std::to_string(high) + ")";
    }
    return std::nullopt;
}

// Fills in the command's arguments; the words are known to be as many as the command takes.
std::optional<std::string> ReadArguments(Command& command, const std::vector<std::string_view>& words) {
    switch (command.What) {
        case Action::Menu: {
            const std::string_view entry = words[1];
            if (entry.size() != 2 || entry[0] != 'N' || entry[1] < '1' || entry[1] > '6') {
                return "no menu entry " + Quoted(entry) + " (N1 to N6)";
            }
            // "N1" gives 0 and "N6" gives 5.
            command.Entry = entry[1] - '1';
            return std::nullopt;
        }
        case Action::Click:
        case Action::Press:
        case Action::Release:
        case Action::DoubleClick: {
            std::int64_t x = 0;
            std::int64_t y = 0;
            if (auto reason = Number(words[1], -kCoordinateLimit, kCoordinateLimit, "a coordinate is", x)) return reason;
            if (auto reason = Number(words[2], -kCoordinateLimit, kCoordinateLimit, "a coordinate is", y)) return reason;
            command.X = static_cast<int>(x);
            command.Y = static_cast<int>(y);
            // Four words are the name, X, Y and a button. With three, Button keeps its default,
            // Left.
            if (words.size() == 4) {
                const auto button = std::find(std::begin(kButtons), std::end(kButtons), words[3]);
                if (button == std::end(kButtons)) return "no mouse button " + Quoted(words[3]) + " (left, right or middle)";
                // The position in kButtons becomes the enum value, so the two orders must stay the
                // same: "right" is at 1 and becomes MouseButton(1).
                command.Button = static_cast<MouseButton>(button - std::begin(kButtons));
            }
            return std::nullopt;
        }
        case Action::Wait: return Number(words[1], 0, kLongestRun, "a wait is", command.Milliseconds);
        case Action::TimersFail:
            // The table row has already set What to TimersFail, so only "ok" has to change it.
            if (words[1] == "ok") {
                command.What = Action::TimersOk;
            } else if (words[1] != "fail") {
                return "timers takes \"fail\" or \"ok\", not " + Quoted(words[1]);
            }
            return std::nullopt;
        case Action::Snapshot:
        case Action::Pattern: command.File = std::string(words[1]); return std::nullopt;
        default: return std::nullopt;
    }
}

// Why a file cannot be made or written at this path, or nothing.
std::optional<std::string> CannotWrite(const std::string& path) {
    // The system would take the name only up to a NUL, and no file is meant to be named with escapes.
    if (std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return "the name holds a control byte";
    }
    // From here on the path is only looked at; no file is created or opened.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return "is a folder";
        if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) return "is neither a plain file nor a device";
        if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
        return std::nullopt;
    }
    // A missing file is fine if its folder can take it. ENOTDIR goes on as well, so that the
    // folder check below can name the part that is not a folder.
    if (errno != ENOENT && errno != ENOTDIR) return std::strerror(errno);
    const std::size_t slash = path.rfind('/');
    // "out/a.ppm" gives "out", "a.ppm" gives "." and "/a.ppm" gives "/", where cutting at the
    // slash would leave an empty name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) return "no folder " + Quoted(folder, 200) + ": " + std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return Quoted(folder, 200) + " is not a folder";
    // Making a new entry in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return "the folder " + Quoted(folder, 200) + " is not writable: " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace

std::string Quoted(std::string_view word, std::size_t longest) { return QuotedText(word, longest); }

std::string Text(const Command& command) {
    std::string text(NameOf(command.What));
    switch (command.What) {
        case Action::Menu: return text + " N" + std::to_string(command.Entry + 1);
        case Action::Click:
        case Action::Press:
        case Action::Release:
        case Action::DoubleClick:
            text += ' ' + std::to_string(command.X) + ' ' + std::to_string(command.Y);
            // Left is what Parse assumes when no button is named, so it is left out: "click 5 7"
            // for left, "click 5 7 right" for right.
            if (command.Button != MouseButton::Left) text += ' ' + std::string(kButtons[static_cast<std::size_t>(command.Button)]);
            return text;
        case Action::Wait: return text + ' ' + std::to_string(command.Milliseconds);
        case Action::TimersFail: return text + " fail";
        case Action::TimersOk: return text + " ok";
        case Action::Snapshot:
        case Action::Pattern: return text + ' ' + command.File;
        default: return text;
    }
}

ParseResult Parse(std::string_view text) {
    ParseResult result;
    // Drops the commands gathered so far, so that a failure never comes with a partial list.
    const auto fail = [&result](int line, std::string reason) {
        result.Commands.clear();
        result.Failure = Error{line, std::move(reason)};
        return result;
    };
    bool ended = false;
    std::int64_t waited = 0;
    int line_number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        const std::vector<std::string_view> words = Words(text.substr(start, newline - start));
        // After a last line without a newline this is one past the text's size, which ends the
        // loop. A final newline adds no empty line to the count.
        start = newline + 1;
        ++line_number;
        // Blank and comment lines are counted in line_number first, and are still allowed after
        // the closing command.
        if (words.empty() || words[0].starts_with('#')) continue;
        if (ended) return fail(line_number, "the program has ended");

        const auto syntax = std::find_if(std::begin(kCommands), std::end(kCommands),
                                         [&words](const Syntax& s) { return s.Name == words[0]; });
        if (syntax == std::end(kCommands)) return fail(line_number, "unknown command " + Quoted(words[0]));
        const int arguments = static_cast<int>(words.size()) - 1;
        if (arguments < syntax->Fewest || arguments > syntax->Most) {
            return fail(line_number, "wrong number of words: usage is \"" + std::string(syntax->Name) +
                                         std::string(syntax->Arguments) + "\"");
        }
        Command command;
        command.What = syntax->What;
        command.Line = line_number;
        if (auto reason = ReadArguments(command, words)) return fail(line_number, std::move(*reason));
        // Commands other than wait add 0. One wait is at most kLongestRun and the sum is checked
        // after each, so it stays at or below twice that and cannot overflow.
        waited += command.Milliseconds;
        if (waited > kLongestRun) {
            return fail(line_number, "the waits come to more than " + std::to_string(kLongestRun) +
                                         " ms in all (an hour of the game)");
        }
        // Nothing may follow Exit game or the window's close.
        ended = command.What == Action::Close || (command.What == Action::Menu && command.Entry == 5);
        result.Commands.push_back(std::move(command));
    }
    return result;
}

std::optional<Error> CheckSnapshotPaths(const std::vector<Command>& commands) {
    for (const Command& command : commands) {
        // Pattern files are passed over too, since they are read and not written.
        if (command.What != Action::Snapshot) continue;
        if (auto reason = CannotWrite(command.File)) {
            return Error{command.Line, "cannot write " + Quoted(command.File, 200) + ": " + *reason};
        }
    }
    return std::nullopt;
}

}  // namespace script
