// The program's main block.
#include <csignal>
#include <cstdio>

#include "platform/application.h"
#include "platform/qt/qt_platform.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
    // A warning written to a closed standard error must not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    const char* const program = argc > 0 && argv[0] != nullptr ? argv[0] : "life";
    // Unlike Qt, which aborts where it finds no display, the program says which it tried.
    if (const std::string problem = ReachDisplay(); !problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", ApplicationTitleFromPath(program).c_str(), problem.c_str());
        return 1;
    }
    const auto backend = CreateQtBackend(program);
    TApplication application(*backend, program);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
