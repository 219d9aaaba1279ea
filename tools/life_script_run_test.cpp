// life-script as its users run it: the built tool on whole scripts, judged by what it prints,
// the screen images it writes and its exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats.h"

namespace {

namespace fs = std::filesystem;

// A test writes a script into its Workspace, runs the built binary on it through the shell, and
// compares the exit status, the two output streams and any PPM written with what it expects.
// Expected `print` output is built, not stored: Laid and Ticked give the usual states as a Shown,
// and Printed turns that into text with the same formats::BoardText the tool uses. Snapshots are
// compared with reference images pixel by pixel. The build has to define LIFE_SCRIPT_BINARY and
// LIFE_REFERENCE_DIR, the paths of the tool and of those images.
constexpr int kColumns = 32;
constexpr int kRows = 25;

// Both count from 0, so the board runs from {0, 0} to {31, 24}.
struct Cell {
    int Column;
    int Row;
};

// The client point at the middle of a cell: the board's corner is at (15, 15), cells are 20 wide.
std::string At(Cell cell) {
    // Cell {10, 5} gives "225 125": 15 + 200 + 10 across and 15 + 100 + 10 down.
    return std::to_string(15 + 20 * cell.Column + 10) + " " + std::to_string(15 + 20 * cell.Row + 10);
}

// What `print` shows, worked out from the game's rules.
struct Shown {
    // The defaults are the state before any command has run, so Printed({}) is what a bare `print`
    // gives.
    int Generation = 0;
    std::string Label{};
    bool Enabled = true;
    int Interval = 1000;
    bool Running = true;
    int PointsSet = 0;
    int GameStarted = 0;
    std::vector<Cell> Live{};
};

// The lines and their order have to match the tool's own Printed; a change to one needs the same
// change in the other.
std::string Printed(const Shown& shown) {
    // A search of the whole list for each cell, so the order of Live does not matter.
    const auto alive = [&shown](int column, int row) {
        return std::any_of(shown.Live.begin(), shown.Live.end(),
                           [&](const Cell& cell) { return cell.Column == column && cell.Row == row; });
    };
    std::ostringstream text;
    // The bools come out as 0 and 1, the stream's default, as the tool's int{} conversions do.
    text << "Generation " << shown.Generation << "\nLabelpok \"" << shown.Label << "\"\nTimer1 Enabled="
         << shown.Enabled << " Interval=" << shown.Interval << " running=" << shown.Running << "\nPointsSet "
         << shown.PointsSet << "\nGameStarted " << shown.GameStarted << '\n'
         << formats::BoardText(kColumns, kRows, alive);
    return text.str();
}

// A started game after its first generations: each tick shows its number and sets 500 ms.
Shown Ticked(int generation, std::vector<Cell> live = {}) {
    // Ticked(2) has Generation 2 and the label "2". Enabled and Running are not named and so keep
    // their default, true.
    return {.Generation = generation, .Label = std::to_string(generation), .Interval = 500, .PointsSet = 1,
            .GameStarted = 1, .Live = std::move(live)};
}

// Set points done, the timer off, these cells clicked in.
Shown Laid(std::vector<Cell> live) {
    // The count stays 0, the label empty, the interval 1000 and GameStarted 0: this is the board
    // before Start game, not a paused game.
    return {.Enabled = false, .Running = false, .PointsSet = 1, .Live = std::move(live)};
}

// Read as binary, so that a PPM's bytes come through unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Within single quotes the shell takes everything as it stands except the quote itself, which is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    // Stays -1 when there is no exit status to report, a value no normal exit can give.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A folder of its own for each test, gone afterwards.
class Workspace {
public:
    // Must run inside a test, whose name it asks for. Process id, suite and test name make up the
    // folder's name, so test processes running side by side keep apart, but two Workspaces alive
    // at once in one test would share a folder, and the second would empty the first's.
    Workspace() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("life_script_test_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        // A folder left by an earlier process with the same id would otherwise lend its files to
        // this test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Workspace() {
        // This overload reports failure through the code and does not throw; an exception leaving
        // a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still used it.
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& Path() const { return path_; }

    // Runs the tool with these words after its name (already quoted for the shell); its standard
    // output goes to a file of this folder unless `standard_output` redirects it elsewhere.
    Outcome Run(const std::string& arguments, const std::string& standard_output = {}) const {
        const fs::path out = path_ / "stdout";
        const fs::path err = path_ / "stderr";
        // The arguments go in unquoted, which lets callers pass a redirection such as "</dev/zero"
        // as well as words.
        const std::string command = ShellQuoted(LIFE_SCRIPT_BINARY) + " " + arguments + " " +
                                    (standard_output.empty() ? ">" + ShellQuoted(out.string()) : standard_output) +
                                    " 2>" + ShellQuoted(err.string());
        // Returns once the command has ended, so both files are complete when they are read below.
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // When the output is redirected elsewhere the run does not write this file, so Out then
        // says nothing about it; the tests that redirect go by Status and Err.
        outcome.Out = ReadText(out);
        outcome.Err = ReadText(err);
        return outcome;
    }

    // The text with @DIR@ standing for this folder.
    std::string Filled(std::string text) const {
        // 5 is the length of the marker. Each pass replaces one, until find reports that there is
        // none left.
        for (std::size_t at; (at = text.find("@DIR@")) != std::string::npos;) text.replace(at, 5, path_.string());
        return text;
    }

    // The script, with @DIR@ standing for this folder, from a file or from standard input.
    Outcome RunScript(const std::string& script, bool on_standard_input = false,
                      const std::string& standard_output = {}) const {
        const fs::path file = path_ / "script";
        // The unnamed stream closes at the end of this statement, so the script is wholly on disk
        // before the tool opens it. Binary mode keeps control bytes and NULs as the case wrote
        // them.
        std::ofstream(file, std::ios::binary) << Filled(script);
        // With "<" in front the shell opens the file and the tool gets no argument, which makes it
        // read standard input.
        return Run((on_standard_input ? "<" : "") + ShellQuoted(file.string()), standard_output);
    }

private:
    fs::path path_;
};

// Only the tool's own messages matter; Qt may say things of its own on the way.
bool ToolSaidNothing(const std::string& err) {
    // The tool puts this prefix before its own messages. The colon matters: the usage text holds
    // "life-script" too, but without one.
    return err.find("life-script:") == std::string::npos;
}

TEST(LifeScript, PlaysTheGame) {
    // Three clicks on neighbouring cells of one row, after which the tests can follow a blinker.
    const std::string blinker_row = "click " + At({10, 5}) + "\nclick " + At({11, 5}) + "\nclick " + At({12, 5}) + "\n";
    const std::vector<Cell> across = {{10, 5}, {11, 5}, {12, 5}};
    // The middle cell has two neighbours and stays, the two ends have one and die, and the cells
    // above and below the middle have three and are born. The next generation turns it back to
    // `across`.
    const std::vector<Cell> down = {{11, 4}, {11, 5}, {11, 6}};
    struct Case {
        const char* name;
        std::string script;
        std::string expected;
        bool on_standard_input = false;
    };
    // In the clicks case, (100, 514) is column (100 - 15) / 20 = 4 and row (514 - 15) / 20 = 24,
    // and (45, 25) is cell {1, 0}. In the blinker case 600 ms pass before Set points, yet the
    // first tick comes a full 1000 ms after Start game: nothing at 999, generation 1 at 1000. The
    // interval is then 500, so 499 more show no change and 1 more gives generation 2.
    const Case cases[] = {
        {"Set points on an empty board, Start game, one generation",
         "menu N4\nmenu N1\nwait 1000\nprint\n",
         Printed(Ticked(1))},
        {"the same from standard input", "menu N4\nmenu N1\nwait 1000\nprint\n", Printed(Ticked(1)), true},
        {"a click toggles the cell under it", "menu N4\nclick 25 25\nprint\n", Printed(Laid({{0, 0}}))},
        {"where clicks land, and what is no click",
         "menu N4\n"
         "click 16 16\nclick 654 514\nclick 100 514\n"                      // the board's first and last pixels
         "click 15 100\nclick 655 100\nclick 100 515\n"                     // its frame: nothing
         "press 45 25\nrelease 45 25\ndoubleclick 45 25\nrelease 45 25\n"  // a double click is one click
         "press 230 525\nrelease 100 100\n"                                // pressed on the caption label
         "press 100 100\nrelease 700 100\n"                                // released outside the client area
         "click 105 25 right\nclick 125 25 middle\ndoubleclick 145 25 right\nrelease 145 25 right\n"  // other buttons
         "press 165 25 right\nrelease 165 25\n"                           // a left release with no left press
         "print\n",
         Printed(Laid({{0, 0}, {1, 0}, {31, 24}, {4, 24}}))},
        {"a blinker, each tick exactly when due",
         "wait 600\nmenu N4\n" + blinker_row +
             "menu N1\nwait 999\nprint\nwait 1\nprint\nwait 499\nprint\nwait 1\nprint\n",
         Printed({.PointsSet = 1, .GameStarted = 1, .Live = across}) + Printed(Ticked(1, down)) +
             Printed(Ticked(1, down)) + Printed(Ticked(2, across))},
        {"Pause and Continue life",
         "menu N4\n" + blinker_row + "menu N1\nmenu N2\nwait 5000\nprint\nmenu N3\nwait 1000\nprint\n",
         Printed({.Enabled = false, .Running = false, .PointsSet = 1, .GameStarted = 1, .Live = across}) +
             Printed(Ticked(1, down))},
        {"no timer to be had: the error box, and Start game stops short",
         "timers fail\nmenu N4\nmenu N1\nprint\ntimers ok\nmenu N2\nmenu N1\nwait 1000\nprint\n",
         "error box \"life\": \"Not enough timers available.\"\n" + Printed({.Running = false, .PointsSet = 1}) +
             Printed(Ticked(1))},
        {"Exit game", "menu N4\nmenu N6\n", "exit 0\n"},
        {"the window closed", "print\nclose\n# nothing after the end\n", Printed({}) + "exit 0\n"},
        {"the window covered and uncovered, maximized and restored",
         "menu N4\nclick 25 25\nexpose\nmaximize\nrestore\nprint\n", Printed(Laid({{0, 0}}))},
        {"no commands at all", "# only a comment\n\n", ""},
        {"nothing at all", "", ""},
        {"nothing at all on standard input", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made within the loop, so that one case's folder is gone before the next case makes its
        // own under the same name.
        const Workspace workspace;
        const Outcome outcome = workspace.RunScript(c.script, c.on_standard_input);
        EXPECT_EQ(outcome.Out, c.expected);
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_TRUE(ToolSaidNothing(outcome.Err)) << outcome.Err;
    }
}

TEST(LifeScript, RefusesBadInputAndRunsNothing) {
    struct Case {
        const char* name;
        std::string script;
        // May hold @DIR@, which is filled in just as in the script.
        std::string error;  // after "life-script: "
    };
    const Case cases[] = {
        {"an unknown command after good ones", "snapshot @DIR@/never.ppm\nprint\njump 1 2\n",
         "line 3: unknown command \"jump\""},
        {"a wait that goes back", "snapshot @DIR@/never.ppm\n\n# then\nwait -5\n",
         "line 4: out of range: \"-5\" (a wait is 0 to 3600000)"},
        {"a wait of days", "snapshot @DIR@/never.ppm\nwait 2147483647\n",
         "line 2: out of range: \"2147483647\" (a wait is 0 to 3600000)"},
        {"waits of more than an hour in all", "snapshot @DIR@/never.ppm\nmenu N1\nwait 3600000\nwait 1\n",
         "line 4: the waits come to more than 3600000 ms in all (an hour of the game)"},
        {"a long word of bytes that are no text", "snapshot @DIR@/never.ppm\n" + std::string(100000, '\x1b') + "\n",
         "line 2: unknown command \"" + [] {
             std::string shown;
             // Only the first 40 of the 100000 bytes are shown, each escaped, and then an
             // ellipsis, whose three UTF-8 bytes follow the lambda.
             for (int i = 0; i < 40; ++i) shown += "\\x1B";
             return shown;
         }() + "\xE2\x80\xA6\""},
        {"a snapshot into a missing folder", "snapshot @DIR@/never.ppm\nprint\nsnapshot @DIR@/no/such/shown.ppm\n",
         "line 3: cannot write \"@DIR@/no/such/shown.ppm\": no folder \"@DIR@/no/such\": No such file or directory"},
        {"a snapshot onto a folder", "snapshot @DIR@/never.ppm\nsnapshot @DIR@\n",
         "line 2: cannot write \"@DIR@\": is a folder"},
        {"a line after Exit game", "snapshot @DIR@/never.ppm\nmenu N6\nprint\n", "line 3: the program has ended"},
        {"a line after close", "snapshot @DIR@/never.ppm\nclose\nclose\n", "line 3: the program has ended"},
        {"a snapshot with nowhere to go", "print\nsnapshot\n",
         "line 2: wrong number of words: usage is \"snapshot FILE\""},
        // The system would take the name as cut at the NUL, and would write "sh".
        {"a NUL in a snapshot's name", "snapshot @DIR@/never.ppm\nprint\nsnapshot @DIR@/sh" + std::string(1, '\0') + "wn.ppm\n",
         "line 3: cannot write \"@DIR@/sh\\x00wn.ppm\": the name holds a control byte"},
        {"an escape sequence in a snapshot's name", "snapshot @DIR@/never.ppm\nsnapshot @DIR@/\x1b[2J.ppm\n",
         "line 2: cannot write \"@DIR@/\\x1B[2J.ppm\": the name holds a control byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace workspace;
        const Outcome outcome = workspace.RunScript(c.script);
        EXPECT_EQ(outcome.Status, 2);
        // The whole of standard error can be compared here, because the tool refuses its input
        // before it starts Qt, which might add lines of its own.
        EXPECT_EQ(outcome.Err, "life-script: " + workspace.Filled(c.error) + "\n");
        EXPECT_EQ(outcome.Out, "");
        EXPECT_FALSE(fs::exists(workspace.Path() / "never.ppm"));
        // What the name with a NUL in it would have become, had it reached the system.
        EXPECT_FALSE(fs::exists(workspace.Path() / "sh"));
    }
}

TEST(LifeScript, CommandLine) {
    const Workspace workspace;
    // The blanks in the name also check that it reaches the tool as one word.
    const std::string missing = (workspace.Path() / "no such script").string();
    const Outcome unreadable = workspace.Run(ShellQuoted(missing));
    EXPECT_EQ(unreadable.Status, 2);
    EXPECT_EQ(unreadable.Err, "life-script: cannot read \"" + missing + "\": No such file or directory\n");
    EXPECT_EQ(unreadable.Out, "");

    const Outcome folder = workspace.Run(ShellQuoted(workspace.Path().string()));
    EXPECT_EQ(folder.Status, 2);
    // Opening a folder for reading succeeds; it is the first read that fails, and its reason has
    // to come through.
    EXPECT_EQ(folder.Err, "life-script: cannot read \"" + workspace.Path().string() + "\": Is a directory\n");

    // Neither script exists, but the number of arguments is checked before any is opened, so the
    // answer is the usage and not a missing file.
    const Outcome two = workspace.Run("a.script b.script");
    EXPECT_EQ(two.Status, 2);
    EXPECT_TRUE(two.Err.starts_with("usage: life-script [SCRIPT | --help]\n")) << two.Err;
    EXPECT_EQ(two.Out, "");

    const Outcome help = workspace.Run("--help");
    EXPECT_EQ(help.Status, 0);
    // The same text to the last newline, on standard output when asked for and on standard error
    // when the command line is wrong.
    EXPECT_EQ(help.Out, two.Err);
    EXPECT_NE(help.Out.find("262144 bytes"), std::string::npos) << "the usage tells the limits";
    EXPECT_NE(help.Out.find("3600000 ms"), std::string::npos) << "the usage tells the limits";
    EXPECT_TRUE(ToolSaidNothing(help.Err)) << help.Err;
}

TEST(LifeScript, ReadsNoMoreThanAScriptMayBe) {
    const Workspace workspace;
    // Endless input, from a file and on standard input, is refused at once, having read little.
    const Outcome zeros = workspace.Run("/dev/zero");
    // The input has no end, so this run finishes only because the tool stops reading one byte past
    // the limit.
    EXPECT_EQ(zeros.Status, 2);
    EXPECT_EQ(zeros.Err, "life-script: cannot read \"/dev/zero\": longer than 262144 bytes, the most a script may be\n");
    // Not quoted, so the shell takes it as a redirection and the tool is given no argument.
    const Outcome piped = workspace.Run("</dev/zero");
    EXPECT_EQ(piped.Status, 2);
    EXPECT_EQ(piped.Err, "life-script: cannot read standard input: longer than 262144 bytes, the most a script may be\n");
    EXPECT_EQ(piped.Out, "");

    // As long as a script may be runs; a byte more does not, whatever it holds.
    const std::string longest = "print\n" + std::string(262144 - 12, '#') + "\nprint";
    // 6 bytes of "print" and its newline, 262132 of comment, and 6 of a newline and "print":
    // 262144 in all.
    ASSERT_EQ(longest.size(), 262144u);
    const Outcome at_limit = workspace.RunScript(longest);
    EXPECT_EQ(at_limit.Status, 0) << at_limit.Err;
    // One print is the first line and the other the last, without a newline after it, so two
    // boards show that the script was read to its very end.
    EXPECT_EQ(at_limit.Out, Printed({}) + Printed({}));
    // The one byte more is an empty line's newline, harmless as a command, so only the length can
    // be the reason for refusing.
    const Outcome past_limit = workspace.RunScript(longest + "\n");
    EXPECT_EQ(past_limit.Status, 2);
    EXPECT_EQ(past_limit.Err, "life-script: cannot read \"" + (workspace.Path() / "script").string() +
                                  "\": longer than 262144 bytes, the most a script may be\n");
    EXPECT_EQ(past_limit.Out, "");
}

// A PPM the tool wrote: its header exactly "P6\n<w> <h>\n255\n", then its pixels.
::testing::AssertionResult LoadPpm(const fs::path& path, formats::Image& image) {
    // Reading checks the pixels' side of the file; the header's exact spelling is compared
    // separately below, from the raw bytes.
    formats::ReadResult read = formats::ReadPpm(path.string());
    if (!read.Loaded) return ::testing::AssertionFailure() << path << ": " << read.Fault;
    // The image is handed over before the header is checked, so the caller's image has changed
    // even when that check fails.
    image = std::move(*read.Loaded);
    // For a window of the usual size this is "P6", "677 545" and "255", a line each.
    const std::string exact = "P6\n" + std::to_string(image.Width) + " " + std::to_string(image.Height) + "\n255\n";
    if (!ReadText(path).starts_with(exact)) {
        return ::testing::AssertionFailure() << path << " has no P6 header of the exact form";
    }
    return ::testing::AssertionSuccess();
}

// Red, green and blue are the low three bytes, from high to low, and the top byte is left out:
// 0xFF102030 gives RGB(16, 32, 48).
std::string RgbText(Pixel pixel) {
    return "RGB(" + std::to_string((pixel >> 16) & 0xFF) + ", " + std::to_string((pixel >> 8) & 0xFF) + ", " +
           std::to_string(pixel & 0xFF) + ")";
}

// Everything above the generation labels (they start at y 520) equal, or the first pixel that is
// not: the board, x 15..654 and y 15..514, and the window's colour around it.
::testing::AssertionResult SameAboveLabels(const formats::Image& expected, const formats::Image& actual) {
    // Both images must be at least 677 by 520, so callers check the shown one's size first. Going
    // row by row makes the pixel reported the topmost one that differs, and the leftmost in its
    // row.
    for (int y = 0; y < 520; ++y) {
        for (int x = 0; x < 677; ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                return ::testing::AssertionFailure() << "first differing pixel at (" << x << ", " << y
                                                     << "): " << RgbText(actual.At(x, y)) << ", expected "
                                                     << RgbText(expected.At(x, y));
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(LifeScript, SnapshotsShowTheBoard) {
    struct Case {
        const char* name;
        std::string script;  // ends with a snapshot to @DIR@/shown.ppm
        // A file name within LIFE_REFERENCE_DIR.
        const char* reference;
    };
    // The clicked cells include two opposite corners of the board, where an error in offset or
    // cell size would show. The case with a generation can use the empty board's image although
    // its label has changed, because the labels lie below the part compared.
    const Case cases[] = {
        {"Set points", "menu N4\nsnapshot @DIR@/shown.ppm\n", "empty_board.ppm"},
        {"live cells clicked in",
         "menu N4\nclick " + At({0, 0}) + "\nclick " + At({31, 24}) + "\nclick " + At({5, 7}) +
             "\nsnapshot @DIR@/shown.ppm\n",
         "live_black_outline.ppm"},
        {"a generation on an empty board", "menu N4\nmenu N1\nwait 1000\nsnapshot @DIR@/shown.ppm\n",
         "empty_board.ppm"},
        {"maximized and restored", "menu N4\nmaximize\nrestore\nexpose\nsnapshot @DIR@/shown.ppm\n",
         "empty_board.ppm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace workspace;
        const Outcome outcome = workspace.RunScript(c.script);
        // Fatal, unlike the checks in the other tables: without a good run there may be no image
        // to load.
        ASSERT_EQ(outcome.Status, 0) << outcome.Err;
        formats::Image reference;
        ASSERT_TRUE(LoadPpm(fs::path(LIFE_REFERENCE_DIR) / c.reference, reference));
        formats::Image shown;
        ASSERT_TRUE(LoadPpm(workspace.Path() / "shown.ppm", shown));
        // The normal client area, to the pixel. It also guards the comparison below, which reads
        // 677 columns whatever the image holds.
        ASSERT_EQ(shown.Width, 677);
        ASSERT_EQ(shown.Height, 545);
        EXPECT_TRUE(SameAboveLabels(reference, shown));
    }
}

TEST(LifeScript, MaximizedSnapshotIsTheLargerClientArea) {
    const Workspace workspace;
    const Outcome outcome = workspace.RunScript("menu N4\nmaximize\nsnapshot @DIR@/shown.ppm\n");
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    formats::Image reference;
    ASSERT_TRUE(LoadPpm(fs::path(LIFE_REFERENCE_DIR) / "empty_board.ppm", reference));
    formats::Image shown;
    ASSERT_TRUE(LoadPpm(workspace.Path() / "shown.ppm", shown));
    EXPECT_GT(shown.Width * shown.Height, 677 * 545);
    // 520 rows and not 545 are enough, as no more are compared.
    ASSERT_GE(shown.Width, 677);
    ASSERT_GE(shown.Height, 520);
    // The same reference as for the normal window: the board keeps its place and size at the top
    // left, and the larger window only adds space around it.
    EXPECT_TRUE(SameAboveLabels(reference, shown));
}

TEST(LifeScript, SnapshotThatCannotBeWritten) {
    // A device that is always full: the check before the run cannot know, so the run stops there.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const Workspace workspace;
    // The second print must not run, so one board in the output shows where the run ended.
    const Outcome outcome = workspace.RunScript("print\nsnapshot /dev/full\nprint\n");
    // 1 and not 2, because the script was good and had begun to run.
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Out, Printed({}));  // it stops there
    // Searched for and not compared whole, since Qt has started by now and may have written to
    // standard error too.
    EXPECT_NE(outcome.Err.find("life-script: line 2: cannot write \"/dev/full\": No space left on device\n"),
              std::string::npos)
        << outcome.Err;
}

TEST(LifeScript, StandardOutputThatCannotBeWritten) {
    // What the tool prints is what other programs read: when it cannot be written the run stops
    // there, as at a snapshot that cannot be written.
    struct Case {
        const char* name;
        std::string script;
        // Put into the command as it stands, since quoting would turn the redirection into a word.
        const char* standard_output;  // for the shell
        std::string error;            // after "life-script: "
    };
    const Case cases[] = {
        {"print into a full device", "print\nsnapshot @DIR@/after.ppm\n", ">/dev/full",
         "line 1: cannot write standard output: No space left on device"},
        {"print with standard output closed", "print\nsnapshot @DIR@/after.ppm\n", ">&-",
         "line 1: cannot write standard output: Bad file descriptor"},
        {"the error box", "timers fail\nmenu N4\nmenu N1\nsnapshot @DIR@/after.ppm\n", ">/dev/full",
         "line 3: cannot write standard output: No space left on device"},
        {"the program's end", "menu N4\nmenu N6\n", ">/dev/full",
         "line 2: cannot write standard output: No space left on device"},
        {"the program's end, standard output closed", "close\n", ">&-",
         "line 1: cannot write standard output: Bad file descriptor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Workspace workspace;
        const Outcome outcome = workspace.RunScript(c.script, false, c.standard_output);
        EXPECT_EQ(outcome.Status, 1);
        EXPECT_NE(outcome.Err.find("life-script: " + workspace.Filled(c.error) + "\n"), std::string::npos)
            << outcome.Err;
        // The snapshot comes after the failed write, so its file would show that the run had gone
        // on.
        EXPECT_FALSE(fs::exists(workspace.Path() / "after.ppm")) << "the run goes on";
    }

    const Workspace workspace;
    // Help runs no script, so its message names no line. The reason differs between the two
    // redirections, and only the part before it is compared.
    for (const char* standard_output : {">/dev/full", ">&-"}) {
        SCOPED_TRACE(standard_output);
        const Outcome help = workspace.Run("--help", standard_output);
        EXPECT_EQ(help.Status, 1);
        EXPECT_TRUE(help.Err.starts_with("life-script: cannot write standard output: ")) << help.Err;
    }
}

}  // namespace

namespace {

// The board laid out from a pattern file through the code the game reads its FILE with: centred,
// the timer off and the count as at start, then played; a bad file runs nothing.
TEST(LifeScript, LaysOutPatternFiles) {
    // One folder for all the cases, because they share the pattern files; each run writes its
    // script over the last one.
    const Workspace workspace;
    std::ofstream(workspace.Path() / "glider.rle") << "#N Glider\nx = 3, y = 3, rule = B3/S23\nbo$2bo$3o!\n";
    std::ofstream(workspace.Path() / "blinker.cells") << "!Name: Blinker\nOOO\n";
    std::ofstream(workspace.Path() / "bad.rle") << "x = 3, y = 3\nbo$2bz$3o!\n";
    // The 3 by 3 pattern is centred with its corner at column (32 - 3) / 2 = 14 and row (25 - 3) /
    // 2 = 11, so the "bo" of its first row puts a live cell at {15, 11}.
    const std::vector<Cell> glider = {{15, 11}, {16, 12}, {14, 13}, {15, 13}, {16, 13}};
    const std::vector<Cell> glider_1 = {{14, 12}, {16, 12}, {15, 13}, {16, 13}, {15, 14}};
    // Three wide and one high: column 14 again, and row (25 - 1) / 2 = 12.
    const std::vector<Cell> blinker = {{14, 12}, {15, 12}, {16, 12}};
    const std::vector<Cell> blinker_1 = {{15, 11}, {15, 12}, {15, 13}};
    struct Case {
        const char* name;
        std::string script;
        std::string expected;
    };
    // In the last case the game has reached generation 1 when the blinker is laid out again: the
    // count and the 500 ms interval stay, while the label is emptied and the timer stopped.
    // Continue life then needs only 500 ms to reach generation 2.
    const Case cases[] = {
        {"an RLE glider, then a generation", "pattern @DIR@/glider.rle\nprint\nmenu N1\nwait 1000\nprint\n",
         Printed(Laid(glider)) + Printed(Ticked(1, glider_1))},
        {"a plaintext blinker, then a generation", "pattern @DIR@/blinker.cells\nprint\nmenu N1\nwait 1000\nprint\n",
         Printed(Laid(blinker)) + Printed(Ticked(1, blinker_1))},
        {"a pattern over a running game keeps the count, as Set points does",
         "pattern @DIR@/blinker.cells\nmenu N1\nwait 1000\npattern @DIR@/blinker.cells\nprint\nmenu N3\nwait 500\nprint\n",
         Printed({.Generation = 1, .Label = "", .Enabled = false, .Interval = 500, .Running = false, .PointsSet = 1,
                  .GameStarted = 1, .Live = blinker}) +
             Printed(Ticked(2, blinker_1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = workspace.RunScript(c.script);
        EXPECT_EQ(outcome.Out, c.expected);
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_TRUE(ToolSaidNothing(outcome.Err)) << outcome.Err;
    }

    // The print before the bad pattern gives no output either, because every pattern file is read
    // before the first command runs.
    const Outcome bad = workspace.RunScript("print\npattern @DIR@/bad.rle\nprint\n");
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_EQ(bad.Err, "life-script: line 2: \"" + (workspace.Path() / "bad.rle").string() +
                           "\": line 2: unknown character 'z' in the cells (only b dead, o alive, $ end of row, ! end, "
                           "and counts)\n");
    // A missing file is refused in the same way, with the system's reason in place of a line of
    // the pattern.
    const Outcome missing = workspace.RunScript("pattern @DIR@/none.rle\n");
    EXPECT_EQ(missing.Status, 2);
    EXPECT_EQ(missing.Err, "life-script: line 1: \"" + (workspace.Path() / "none.rle").string() +
                               "\": No such file or directory\n");
}

}  // namespace
