// The program's main block.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/application.h"
#include "platform/qt/qt_platform.h"
#include "platform/standard_streams.h"
#include "platform/text_quote.h"
#include "window/Unit1.h"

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
    // Unlike Qt, which aborts where it finds no display, the program says which it tried.
    if (const std::string problem = ReachDisplay(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", shown_name.c_str(), problem.c_str());
        return 1;
    }
    try {
        const auto backend = CreateQtBackend(program);
        TApplication application(*backend, program);
        // The last handler: what nothing else handled is shown in the error box, and the program
        // ends with 1 rather than by an abort.
        try {
            Application->Initialize();
            Application->CreateForm(Form1);
            Application->Run();
        } catch (const std::exception& error) {
            Application->HandleException(error);
            return 1;
        }
    } catch (const std::exception& error) {
        // No application to show a box: one line, as for a missing display.
        std::fprintf(stderr, "%s: %s\n", shown_name.c_str(), error.what());
        return 1;
    }
    return 0;
}
