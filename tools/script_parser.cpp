#include "script_parser.h"

#include <charconv>
#include <variant>

namespace script {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string Quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

struct Syntax {
    std::string_view Name;
    Action What;
    std::string_view Arguments;  // as the usage shows them
    int Count;
};

const Syntax kCommands[] = {
    {"menu", Action::Menu, " N1..N6", 1},
    {"click", Action::Click, " X Y", 2},
    {"press", Action::Press, " X Y", 2},
    {"release", Action::Release, " X Y", 2},
    {"doubleclick", Action::DoubleClick, " X Y", 2},
    {"wait", Action::Wait, " MS", 1},
    {"timers", Action::TimersFail, " fail|ok", 1},
    {"expose", Action::Expose, "", 0},
    {"maximize", Action::Maximize, "", 0},
    {"restore", Action::Restore, "", 0},
    {"snapshot", Action::Snapshot, " FILE", 1},
    {"print", Action::Print, "", 0},
    {"close", Action::Close, "", 0},
};

// A whole word of decimal digits, optionally negative, within [low, high]; otherwise why not.
std::variant<std::int64_t, std::string> Number(std::string_view word, std::int64_t low, std::int64_t high,
                                               std::string_view what) {
    const std::size_t digits = word.starts_with('-') ? 1 : 0;
    if (word.size() == digits || word.find_first_not_of("0123456789", digits) != std::string_view::npos) {
        return "not a number: " + Quoted(word);
    }
    std::int64_t value = 0;
    const auto [end, fault] = std::from_chars(word.data(), word.data() + word.size(), value);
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
                auto value = Number(words[1 + i], -kCoordinateLimit, kCoordinateLimit, "a coordinate is");
                if (auto* reason = std::get_if<std::string>(&value)) return *reason;
                *targets[i] = static_cast<int>(std::get<std::int64_t>(value));
            }
            return std::nullopt;
        }
        case Action::Wait: {
            auto value = Number(words[1], 0, kLongestWait, "a wait is");
            if (auto* reason = std::get_if<std::string>(&value)) return *reason;
            command.Milliseconds = std::get<std::int64_t>(value);
            return std::nullopt;
        }
        case Action::TimersFail:
            if (words[1] == "ok") {
                command.What = Action::TimersOk;
            } else if (words[1] != "fail") {
                return "timers takes \"fail\" or \"ok\", not " + Quoted(words[1]);
            }
            return std::nullopt;
        case Action::Snapshot:
            command.File = std::string(words[1]);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool EndsProgram(const Command& command) {
    return command.What == Action::Close || (command.What == Action::Menu && command.Entry == 5);
}

ParseResult Parse(std::string_view text) {
    ParseResult result;
    const auto fail = [&result](int line, std::string reason) {
        result.Commands.clear();
        result.Failure = Error{line, std::move(reason)};
        return result;
    };
    bool ended = false;
    int line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++line_number;

        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].starts_with('#')) continue;
        if (ended) return fail(line_number, "the program has ended");

        const Syntax* syntax = nullptr;
        for (const Syntax& candidate : kCommands) {
            if (candidate.Name == words[0]) syntax = &candidate;
        }
        if (syntax == nullptr) return fail(line_number, "unknown command " + Quoted(words[0]));
        if (static_cast<int>(words.size()) != 1 + syntax->Count) {
            return fail(line_number, "wrong number of words: usage is \"" + std::string(syntax->Name) +
                                         std::string(syntax->Arguments) + "\"");
        }
        Command command;
        command.What = syntax->What;
        command.Line = line_number;
        if (auto reason = ReadArguments(command, words)) return fail(line_number, std::move(*reason));
        ended = EndsProgram(command);
        result.Commands.push_back(std::move(command));
    }
    return result;
}

}  // namespace script
