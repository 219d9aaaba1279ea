#pragma once

#include <optional>
#include <string>
#include <vector>

// The program's command line, read with Qt Core's QCommandLineParser before anything opens a
// display: `life [OPTION...] [FILE]`, where the options are -h/--help, -v/--version and Qt's own
// (the window system's, such as -platform, -display, -style: see qt6options(7)).
struct CommandLine {
    enum class Action {
        Play,     // start the game, with the pattern in PatternFile if there is one
        Help,     // print the usage and end
        Version,  // print the version and end
        Refuse,   // a bad command line: Fault says why, in one line
    };
    Action What = Action::Play;
    std::optional<std::string> PatternFile;  // FILE, byte for byte as given
    std::string Fault;
    // Qt's options as Qt reads them, each name with its value, to be handed to Qt after the
    // program's name. -platform and -display are not among them: they go into QT_QPA_PLATFORM and
    // DISPLAY (see ApplyToEnvironment), where the check for a display sees them too.
    std::vector<std::string> QtArguments;
    std::optional<std::string> Platform;
    std::optional<std::string> Display;
};

CommandLine ReadCommandLine(int argc, const char* const* argv);

// Puts the command line's -platform and -display where Qt and the program's check for a display
// both read them, QT_QPA_PLATFORM and DISPLAY: Qt's -platform wins over QT_QPA_PLATFORM and its
// xcb plugin's -display over DISPLAY, so this is what Qt would do with them.
void ApplyToEnvironment(const CommandLine& command_line);
