// One start-up for startup_benchmark, which spawns it: `startup_probe life` goes the program's own
// way to its window, `startup_probe minimal` shows the least Qt window of the same kind. Either
// prints the CLOCK_MONOTONIC time at which its client area got its first paint event, then the
// peak resident memory once that first frame is out, and exits 0. With `--stay` after the mode
// the window stays until the process is ended, for a watcher on the X server (on_screen.py).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>

#include "platform/application.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_form.h"
#include "window/Unit1.h"

namespace {

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// VmHWM of this process in kB, or -1.
long long PeakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

// Notes the first paint event of one widget. The memory is read once that event and the flush of
// its frame are over, so the frame's own allocations count; then `done` ends the program.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget& widget, std::function<void()> done) : done_(std::move(done)) {
        widget.installEventFilter(this);
    }

    bool Seen() const { return painted_at_ns_ != 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Seen()) {
            painted_at_ns_ = MonotonicNanoseconds();
            QMetaObject::invokeMethod(this, [this] { Report(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report() {
        std::printf("first_paint_ns %lld\npeak_rss_kb %lld\n", painted_at_ns_, PeakResidentKilobytes());
        std::fflush(stdout);
        done_();
    }

    long long painted_at_ns_ = 0;
    std::function<void()> done_;
};

// As window/main.cpp starts the program, with the backend's type in sight to find the window.
bool stay = false;

int RunLife() {
    QtBackend backend("life");
    TApplication application(backend, "life");
    Application->Initialize();
    Application->CreateForm(Form1);
    FirstPaint first_paint(QtWindowOf(*Form1).Client(), [] {
        if (!stay) Application->Terminate();
    });
    Application->Run();
    return first_paint.Seen() ? 0 : 1;
}

int RunMinimal(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    // The client area first, as in the game's window: a window paints its children in the order
    // they came, so both first paints then come at the same point of the first frame.
    auto* label = new QLabel(QString::fromUtf8("Поколение:"));  // owned by the window
    window.setCentralWidget(label);
    // The game's own captions, so both windows lay out and shape the same Cyrillic text.
    for (const char* text : {"Начать игру", "Пауза", "Продолжить жизнь", "Задать точки", "Настройка", "Выход из игры"}) {
        window.menuBar()->addAction(QString::fromUtf8(text));
    }
    window.resize(677, 545 + window.menuBar()->sizeHint().height());
    FirstPaint first_paint(*label, [] {
        if (!stay) QCoreApplication::exit(0);
    });
    window.show();
    QApplication::exec();
    return first_paint.Seen() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    stay = argc == 3 && std::strcmp(argv[2], "--stay") == 0;
    const bool life = (argc == 2 || stay) && std::strcmp(argv[1], "life") == 0;
    const bool minimal = (argc == 2 || stay) && std::strcmp(argv[1], "minimal") == 0;
    if (!life && !minimal) {
        std::fprintf(stderr, "usage: %s life|minimal [--stay]\n", argc > 0 ? argv[0] : "startup_probe");
        return 2;
    }
    // Each start-up sees only the program's name, as a user's start of it would.
    char name[] = "life";
    char* qt_argv[] = {name, nullptr};
    int qt_argc = 1;
    return life ? RunLife() : RunMinimal(qt_argc, qt_argv);
}
