// The program's main block.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "control/pattern_file.h"
#include "platform/application.h"
#include "platform/qt/command_line.h"
#include "platform/qt/qt_platform.h"
#include "platform/standard_streams.h"
#include "platform/text_quote.h"
#include "window/Unit1.h"

namespace {

// A bad command line or pattern file: nothing was shown.
constexpr int kUsageFault = 2;
// No display, or what nothing else handled.
constexpr int kRunFault = 1;
// How long a file name the line on standard error repeats.
constexpr std::size_t kLongestFileName = 200;

const char kUsage[] =
    "Usage: life [OPTION...] [FILE]\n"
    "Conway's Game of Life on a board of 32 x 25 cells, its opposite edges joined.\n"
    "\n"
    "FILE lays the board out with the pattern in it, centred, as Set points and\n"
    "clicks would; Start game plays it. Two formats, told apart by what they hold:\n"
    "  RLE        a header \"x = W, y = H\" (optionally \", rule = B3/S23\"), then\n"
    "             runs of b (dead), o (alive) and $ (end of row), ended by !;\n"
    "             # lines are comments\n"
    "  plaintext  rows of . (dead) and O (alive); ! lines are comments (.cells)\n"
    "The pattern's box may be at most 32 x 25 cells, and the rule only B3/S23.\n"
    "\n"
    "  -h, --help     print this help and end\n"
    "  -v, --version  print the version and end\n"
    "Qt's own options (-platform, -display, -style and the others of\n"
    "qt6options(7)) work as in any Qt program.\n"
    "\n"
    "Exit status: 0 when the game ends; 2 for a bad option or FILE, and no window;\n"
    "1 when no display can be reached. The menu and the keys: see life(6).\n";

// All of the text on standard output: 0, or errno's reason for failing.
int Say(std::string_view text) {
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    if (written != text.size() || std::fflush(stdout) != 0) return errno != 0 ? errno : EIO;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything opens a file or a connection, so that none of them becomes a standard stream.
    OpenClosedStandardStreams();
    // A warning written to a closed standard error must not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    const char* const program = argc > 0 && argv[0] != nullptr ? argv[0] : "life";
    // The program's name, which begins each line it writes to standard error: quoted, escaped and
    // cut short as the names from the environment in such a line are, since whoever starts the
    // program chooses it.
    const std::string shown_name = QuotedText(ApplicationTitleFromPath(program));
    const auto complain = [&shown_name](const std::string& line) {
        std::fprintf(stderr, "%s: %s\n", shown_name.c_str(), line.c_str());
    };

    // The command line, and the pattern file it names, before any display: what they refuse
    // opens no window.
    const CommandLine command_line = ReadCommandLine(argc, argv);
    if (command_line.What == CommandLine::Action::Refuse) {
        complain(command_line.Fault);
        return kUsageFault;
    }
    if (command_line.What == CommandLine::Action::Help || command_line.What == CommandLine::Action::Version) {
        const std::string text = command_line.What == CommandLine::Action::Help ? kUsage : "life " LIFE_VERSION "\n";
        if (const int fault = Say(text)) {
            complain(std::string("cannot write standard output: ") + std::strerror(fault));
            return kRunFault;
        }
        return 0;
    }
    std::optional<Pattern> pattern;
    if (command_line.PatternFile) {
        PatternFileResult read = ReadPatternFile(*command_line.PatternFile);
        if (!read.Read) {
            complain(QuotedText(*command_line.PatternFile, kLongestFileName) + ": " + read.Fault);
            return kUsageFault;
        }
        pattern = std::move(read.Read);
    }
    ApplyToEnvironment(command_line);

    // Unlike Qt, which aborts where it finds no display, the program says which it tried.
    if (const std::string problem = ReachDisplay(); !problem.empty()) {
        complain(problem);
        return kRunFault;
    }
    try {
        const auto backend = CreateQtBackend(program, command_line.QtArguments);
        TApplication application(*backend, program);
        // The last handler: what nothing else handled is shown in the error box, and the program
        // ends with 1 rather than by an abort.
        try {
            Application->Initialize();
            Application->CreateForm(Form1);
            if (pattern) Form1->GameControl().LayOut(*pattern, PatternFileName(*command_line.PatternFile));
            Application->Run();
        } catch (const std::exception& error) {
            Application->HandleException(error);
            return kRunFault;
        }
    } catch (const std::exception& error) {
        // No application to show a box: one line, as for a missing display.
        complain(error.what());
        return kRunFault;
    }
    return 0;
}
