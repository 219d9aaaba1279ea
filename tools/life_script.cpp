// life-script: runs the game's window with its Qt binding off screen, on a clock that moves only
// when the script says so, and reports what the user would see.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <QImage>

#include "control/pattern_file.h"
#include "formats.h"
#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_form.h"
#include "qt_drive.h"
#include "qt_driver.h"
#include "script.h"
#include "virtual_clock.h"
#include "window/Unit1.h"

namespace {

constexpr int kUsageFault = 2;   // a bad command line or script: nothing was run
constexpr int kRunFault = 1;     // the script ran but a command could not be carried out
constexpr int kProgramExit = 0;  // what the program's main block returns once its loop ends

void Fail(const std::string& message) { std::cerr << "life-script: " << message << std::endl; }

// A standard descriptor that is closed stays so for the tool's own use, yet no file it opens may
// take its number: /dev/null opened the other way round fails every use, as a closed one does.
// Each takes the lowest free number, which is its own.
void KeepClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

// All of the text on standard output: 0, or errno's reason for failing.
int Say(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0 && errno != EINTR) return errno;
        if (written > 0) text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// A script of at most script::kLongestScript bytes, or why not: errno's account (so that a
// folder or an unreadable file reports its own reason), or that it is longer. Read with the
// system's calls, never more than one byte past the limit.
struct ReadResult {
    std::optional<std::string> Text;
    std::string Fault;
};

ReadResult ReadScript(int fd) {
    if (fd < 0) return {std::nullopt, std::strerror(errno)};
    std::string text;
    char buffer[65536];
    for (;;) {
        const std::size_t room = script::kLongestScript + 1 - text.size();
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, room));
        if (got == 0) return {std::move(text), {}};
        if (got < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, std::strerror(errno)};
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > script::kLongestScript) {
            return {std::nullopt, "longer than " + std::to_string(script::kLongestScript) +
                                      " bytes, the most a script may be"};
        }
    }
}

formats::Image ToImage(const QImage& shown) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    formats::Image image{rgb.width(), rgb.height(), {}};
    image.Pixels.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) image.Pixels.push_back(row[x] | 0xFF000000u);
    }
    return image;
}

std::string Printed(const TForm1& form) {
    const Game& game = form.GameControl();
    std::ostringstream text;
    text << "Generation " << game.State.Generation << '\n'
         << "Labelpok \"" << form.Labelpok.Caption() << "\"\n"
         << "Timer1 Enabled=" << int{form.Timer1.Enabled()} << " Interval=" << form.Timer1.Interval()
         << " running=" << int{form.Timer1.Running()} << '\n'
         << "PointsSet " << int{game.State.PointsSet} << '\n'
         << "GameStarted " << int{game.State.GameStarted} << '\n'
         << formats::BoardText(game.Board);
    return text.str();
}

const char kUsage[] =
    "usage: life-script [SCRIPT | --help]\n"
    "Runs the game off screen on a virtual clock, one command a line from SCRIPT or standard input:\n"
    "  menu N1..N6 | click|press|release|doubleclick X Y [left|right|middle] | wait MS\n"
    "  timers fail|ok | expose | maximize | restore | snapshot FILE (the screen image, as PPM)\n"
    "  pattern FILE (the board laid out from an RLE or plaintext file, as `life FILE` does)\n"
    "  print | close; # starts a comment line\n"
    "The whole script is checked before anything runs. A script is at most 262144 bytes, its waits\n"
    "come to at most 3600000 ms (an hour of the game), every snapshot's folder must exist and be\n"
    "writable, and every pattern file must be good. Exit status: 0 when all ran, 1 when a command\n"
    "failed, 2 when nothing was run.";

}  // namespace

int main(int argc, char** argv) {
    static_assert(script::kLongestScript == 262144 && script::kLongestRun == 3600000, "as the usage says");
    KeepClosedStandardDescriptors();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        if (const int fault = Say(std::string(kUsage) + "\n")) {
            Fail(std::string("cannot write standard output: ") + std::strerror(fault));
            return kRunFault;
        }
        return 0;
    }
    if (argc > 2) {
        std::cerr << kUsage << std::endl;
        return kUsageFault;
    }
    const int script_file = argc == 2 ? open(argv[1], O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    const ReadResult input = ReadScript(script_file);
    if (argc == 2 && script_file >= 0) close(script_file);
    if (!input.Text) {
        Fail("cannot read " + (argc == 2 ? script::Quoted(argv[1], 200) : std::string("standard input")) + ": " +
             input.Fault);
        return kUsageFault;
    }

    const script::ParseResult script = script::Parse(*input.Text);
    const std::optional<script::Error> failure =
        script.Failure ? script.Failure : script::CheckSnapshotPaths(script.Commands);
    if (failure) {
        Fail("line " + std::to_string(failure->Line) + ": " + failure->Reason);
        return kUsageFault;
    }
    // Each pattern file read and checked now, as the game reads the one its command line names.
    std::map<int, Pattern> patterns;  // by the line of their command
    for (const script::Command& command : script.Commands) {
        if (command.What != script::Action::Pattern) continue;
        PatternFileResult read = ReadPatternFile(command.File);
        if (!read.Read) {
            Fail("line " + std::to_string(command.Line) + ": " + script::Quoted(command.File, 200) + ": " + read.Fault);
            return kUsageFault;
        }
        patterns.emplace(command.Line, std::move(*read.Read));
    }
    if (script.Commands.empty()) return 0;

    // Before the backend exists: it keeps a platform already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Declared so that the window goes before the clock its timer stops on, and both before Qt.
    // The backend names Qt's application after the program the tool stands in for.
    QtBackend backend("life");
    VirtualClock clock;
    int output_fault = 0;  // the first of the current command's reports that could not be written
    const auto report = [&output_fault](const std::string& text) {
        if (output_fault == 0) output_fault = Say(text);
    };
    backend.UseTimers(&clock);
    backend.AnswerErrorBox = [&report](const std::string& title, const std::string& text) {
        report("error box \"" + title + "\": \"" + text + "\"\n");  // then OK
    };
    // As the program's main block, whose title comes from its file name, but the script drives the
    // events instead of the message loop.
    TApplication application(backend, "life");
    application.CreateForm(Form1);
    Form1->Show();
    QtDriver::Settle();
    QtFormBinding& window = QtWindowOf(*Form1);

    for (const script::Command& command : script.Commands) {
        const std::string line = "line " + std::to_string(command.Line) + ": ";
        if (command.What == script::Action::Snapshot) {
            if (const int fault = formats::WritePpm(ToImage(QtDriver(window).ScreenImage()), command.File)) {
                Fail(line + "cannot write " + script::Quoted(command.File, 200) + ": " + std::strerror(fault));
                return kRunFault;
            }
        } else if (command.What == script::Action::Print) {
            report(Printed(*Form1));
        } else if (command.What == script::Action::Pattern) {
            Form1->GameControl().LayOut(patterns.at(command.Line), PatternFileName(command.File));
            QtDriver::Settle();
        } else {
            script::Apply(command, window, clock);
        }
        if (application.Terminated()) report("exit " + std::to_string(kProgramExit) + "\n");
        if (output_fault != 0) {
            Fail(line + "cannot write standard output: " + std::strerror(output_fault));
            return kRunFault;
        }
        if (application.Terminated()) return kProgramExit;
    }
    return 0;
}
