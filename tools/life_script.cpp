// life-script: runs the game's window with its Qt binding off screen, on a clock that moves only
// when the script says so, and reports what the user would see.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <QImage>

#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_driver.h"
#include "platform/qt/qt_form.h"
#include "platform/virtual_clock.h"
#include "script_parser.h"
#include "window/Unit1.h"

namespace {

constexpr int kUsageFault = 2;   // a bad command line or script: nothing was run
constexpr int kRunFault = 1;     // the script ran but a command could not be carried out
constexpr int kProgramExit = 0;  // what the program's main block returns once its loop ends

void Fail(const std::string& message) { std::cerr << "life-script: " << message << std::endl; }

// The whole of a file, or errno's account of why not. Read with the system's calls so that a
// folder or an unreadable file reports its own reason.
struct ReadResult {
    std::optional<std::string> Text;
    int Fault = 0;
};

ReadResult ReadAll(int fd) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) return {std::move(text)};
        if (got < 0) {
            if (errno == EINTR) continue;
            return {std::nullopt, errno};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

ReadResult ReadFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, errno};
    ReadResult result = ReadAll(fd);
    close(fd);
    return result;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// 0, or errno's reason the picture could not be written.
int WritePpm(const QImage& shown, const std::string& path) {
    const QImage image = shown.convertToFormat(QImage::Format_RGB888);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return errno;
    const std::string header =
        "P6\n" + std::to_string(image.width()) + ' ' + std::to_string(image.height()) + "\n255\n";
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    // Rows of a QImage are padded to 4 bytes; the file's are not.
    const auto row_bytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; written && y < image.height(); ++y) {
        written = std::fwrite(image.constScanLine(y), 1, row_bytes, file.get()) == row_bytes;
    }
    if (!written) return errno;
    // Closing flushes: a full disc shows only now.
    if (std::fclose(file.release()) != 0) return errno;
    return 0;
}

void Print(const TForm1& form) {
    const Game& game = form.GameControl();
    std::ostringstream text;
    text << "Generation " << game.State.Generation << '\n'
         << "Labelpok \"" << form.Labelpok.Caption() << "\"\n"
         << "Timer1 Enabled=" << int{form.Timer1.Enabled()} << " Interval=" << form.Timer1.Interval()
         << " running=" << int{form.Timer1.Running()} << '\n'
         << "PointsSet " << int{game.State.PointsSet} << '\n'
         << "GameStarted " << int{game.State.GameStarted} << '\n';
    for (int row = 0; row < RowCount; ++row) {
        for (int column = 0; column < ColCount; ++column) text << (game.Board.At(column, row) == 1 ? 'O' : '.');
        text << '\n';
    }
    std::cout << text.str() << std::flush;
}

// The game in its Qt window, for as long as the script runs.
class Session {
public:
    Session() {
        backend_.UseTimers(&clock_);
        backend_.AnswerErrorBox = [](const std::string& title, const std::string& text) {
            std::cout << "error box \"" << title << "\": \"" << text << "\"" << std::endl;  // then OK
        };
        // As the program's main block, but the script drives the events instead of the message loop.
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->MainForm()->Show();
        QtDriver::Settle();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The exit status of the tool once the command has run, if it is to stop now.
    std::optional<int> Run(const script::Command& command) {
        QtDriver driver(*backend_.WindowOf(*Form1));
        const TPoint point{command.X, command.Y};
        switch (command.What) {
            case script::Action::Menu: driver.ChooseMenuEntry(command.Entry); break;
            case script::Action::Click: driver.Click(point); break;
            case script::Action::Press: driver.Press(point); break;
            case script::Action::Release: driver.Release(point); break;
            case script::Action::DoubleClick: driver.DoubleClick(point); break;
            case script::Action::Wait:
                clock_.Advance(command.Milliseconds);
                QtDriver::Settle();
                break;
            case script::Action::TimersFail: clock_.SetRefusing(true); break;
            case script::Action::TimersOk: clock_.SetRefusing(false); break;
            case script::Action::Expose: driver.Expose(); break;
            case script::Action::Maximize: driver.Maximize(); break;
            case script::Action::Restore: driver.Restore(); break;
            case script::Action::Snapshot:
                if (const int fault = WritePpm(driver.Snapshot(), command.File)) {
                    Fail("line " + std::to_string(command.Line) + ": cannot write " + command.File + ": " +
                         std::strerror(fault));
                    return kRunFault;
                }
                break;
            case script::Action::Print: Print(*Form1); break;
            case script::Action::Close: driver.RequestClose(); break;
        }
        if (application_.Terminated()) {
            std::cout << "exit " << kProgramExit << std::endl;
            return kProgramExit;
        }
        return std::nullopt;
    }

private:
    // The backend names Qt's application after the program it stands in for, not after the tool.
    static inline int argc_ = 1;
    static inline char name_[] = "life";
    static inline char* argv_[] = {name_, nullptr};

    // Declared so that the window goes before the clock its timer stops on, and both before Qt.
    QtBackend backend_{argc_, argv_};
    VirtualClock clock_;
    // The tool stands in for the program, whose title comes from its file name.
    TApplication application_{backend_, "life"};
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: life-script [SCRIPT]\n"
                     "Runs the game off screen on a virtual clock, one command a line from SCRIPT or standard input."
                  << std::endl;
        return kUsageFault;
    }
    const ReadResult input = argc == 2 ? ReadFile(argv[1]) : ReadAll(STDIN_FILENO);
    if (!input.Text) {
        Fail(std::string("cannot read ") + (argc == 2 ? argv[1] : "standard input") + ": " +
             std::strerror(input.Fault));
        return kUsageFault;
    }

    const script::ParseResult script = script::Parse(*input.Text);
    if (script.Failure) {
        Fail("line " + std::to_string(script.Failure->Line) + ": " + script.Failure->Reason);
        return kUsageFault;
    }
    if (script.Commands.empty()) return 0;

    // Before the backend exists: it keeps a platform already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Session session;
    for (const script::Command& command : script.Commands) {
        if (const auto status = session.Run(command)) return *status;
    }
    return 0;
}
