// The script language of life-script, read without running anything.
#include "script_parser.h"

#include <ostream>

#include <gtest/gtest.h>

namespace script {
// So that a failed comparison shows the commands, not their bytes.
void PrintTo(const Command& c, std::ostream* out) {
    *out << "{line " << c.Line << ", action " << static_cast<int>(c.What) << ", entry " << c.Entry << ", at (" << c.X
         << ", " << c.Y << "), " << c.Milliseconds << " ms, file \"" << c.File << "\"}";
}
}  // namespace script

namespace {

using script::Action;
using script::Command;

Command Plain(int line, Action what) {
    Command command;
    command.Line = line;
    command.What = what;
    return command;
}

Command Menu(int line, int entry) {
    Command command = Plain(line, Action::Menu);
    command.Entry = entry;
    return command;
}

Command AtPoint(int line, Action what, int x, int y) {
    Command command = Plain(line, what);
    command.X = x;
    command.Y = y;
    return command;
}

Command Wait(int line, std::int64_t ms) {
    Command command = Plain(line, Action::Wait);
    command.Milliseconds = ms;
    return command;
}

Command Snapshot(int line, std::string file) {
    Command command = Plain(line, Action::Snapshot);
    command.File = std::move(file);
    return command;
}

TEST(ScriptParser, ReadsEveryCommand) {
    // Blank lines, comments, tabs, CR LF endings and a last line without a newline are all fine.
    const char* text =
        "# a comment\n"
        "\n"
        "   \t\n"
        "  # an indented comment\n"
        "menu N1\n"
        "menu N4\r\n"
        "\tclick 25   25\n"
        "press -16777215 16777215\n"
        "release 0 -0\n"
        "doubleclick 654 00514\n"
        "wait 0\n"
        "wait 2147483647\n"
        "timers fail\n"
        "timers ok\n"
        "expose\n"
        "maximize\n"
        "restore\n"
        "snapshot out/board.ppm\n"
        "print\n"
        "menu N6";
    const std::vector<Command> expected = {
        Menu(5, 0),
        Menu(6, 3),
        AtPoint(7, Action::Click, 25, 25),
        AtPoint(8, Action::Press, -16777215, 16777215),
        AtPoint(9, Action::Release, 0, 0),
        AtPoint(10, Action::DoubleClick, 654, 514),
        Wait(11, 0),
        Wait(12, 2147483647),
        Plain(13, Action::TimersFail),
        Plain(14, Action::TimersOk),
        Plain(15, Action::Expose),
        Plain(16, Action::Maximize),
        Plain(17, Action::Restore),
        Snapshot(18, "out/board.ppm"),
        Plain(19, Action::Print),
        Menu(20, 5),
    };
    const script::ParseResult result = script::Parse(text);
    ASSERT_FALSE(result.Failure) << "line " << result.Failure->Line << ": " << result.Failure->Reason;
    EXPECT_EQ(result.Commands, expected);
}

TEST(ScriptParser, NothingToRun) {
    for (const char* text : {"", "\n\n", "# only a comment\n   \n"}) {
        SCOPED_TRACE(text);
        const script::ParseResult result = script::Parse(text);
        EXPECT_FALSE(result.Failure);
        EXPECT_TRUE(result.Commands.empty());
    }
}

TEST(ScriptParser, CommentsMayFollowTheEnd) {
    const script::ParseResult result = script::Parse("close\n# nothing more\n\n");
    EXPECT_FALSE(result.Failure);
    EXPECT_EQ(result.Commands, std::vector<Command>{Plain(1, Action::Close)});
}

TEST(ScriptParser, BadLines) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"print\nfrobnicate\n", 2, "unknown command \"frobnicate\""},
        {"Print\n", 1, "unknown command \"Print\""},
        {"\n# set up\nclick 25\n", 3, "wrong number of words: usage is \"click X Y\""},
        {"press 1 2 3\n", 1, "wrong number of words: usage is \"press X Y\""},
        {"print now\n", 1, "wrong number of words: usage is \"print\""},
        {"wait\n", 1, "wrong number of words: usage is \"wait MS\""},
        {"snapshot\n", 1, "wrong number of words: usage is \"snapshot FILE\""},
        {"snapshot a.ppm b.ppm\n", 1, "wrong number of words: usage is \"snapshot FILE\""},
        {"menu\n", 1, "wrong number of words: usage is \"menu N1..N6\""},
        {"timers\n", 1, "wrong number of words: usage is \"timers fail|ok\""},
        {"wait soon\n", 1, "not a number: \"soon\""},
        {"wait 1.5\n", 1, "not a number: \"1.5\""},
        {"wait +5\n", 1, "not a number: \"+5\""},
        {"click 10 -\n", 1, "not a number: \"-\""},
        {"release 0x10 5\n", 1, "not a number: \"0x10\""},
        {"wait -1\n", 1, "out of range: \"-1\" (a wait is 0 to 2147483647)"},
        {"wait 2147483648\n", 1, "out of range: \"2147483648\" (a wait is 0 to 2147483647)"},
        {"click 99999999999999999999999 0\n", 1,
         "out of range: \"99999999999999999999999\" (a coordinate is -16777215 to 16777215)"},
        {"doubleclick 0 -16777216\n", 1, "out of range: \"-16777216\" (a coordinate is -16777215 to 16777215)"},
        {"menu N7\n", 1, "no menu entry \"N7\" (N1 to N6)"},
        {"menu N0\n", 1, "no menu entry \"N0\" (N1 to N6)"},
        {"menu n1\n", 1, "no menu entry \"n1\" (N1 to N6)"},
        {"menu N11\n", 1, "no menu entry \"N11\" (N1 to N6)"},
        {"timers maybe\n", 1, "timers takes \"fail\" or \"ok\", not \"maybe\""},
        {"menu N6\n\n# after the end\nprint\n", 4, "the program has ended"},
        {"close\nclose\n", 2, "the program has ended"},
        {"close\nfrobnicate\n", 2, "the program has ended"},
        {"wait 5\nwait x\nwait y\n", 2, "not a number: \"x\""},  // the first bad line is the one told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const script::ParseResult result = script::Parse(c.text);
        ASSERT_TRUE(result.Failure);
        EXPECT_EQ(*result.Failure, (script::Error{c.line, c.reason}));
        EXPECT_TRUE(result.Commands.empty()) << "a bad script must run nothing";
    }
}

}  // namespace
