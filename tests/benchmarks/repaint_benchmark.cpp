// What it costs to get one tick's drawing onto the screen, against the tick itself: the game's
// window with its Qt binding, on Qt's offscreen platform or, with --on-x, on the X server of
// DISPLAY. Two boards: a busy one of two soups in turn (about half the discs change each tick),
// and a blinker alone (four discs change). BM_TickOnQt times the tick; BM_RepaintAfterTick
// times the queued flush of its drawing and the paint that follows, through to the backing
// store's flush (on X, the put to the server). Then "repaint ratio busy R" and "repaint ratio
// small R", repaint over tick, medians, labelled with the platform.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>
#include <benchmark/benchmark.h>

#include "busy_board.h"
#include "median_reporter.h"

#include "platform/application.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_form.h"
#include "virtual_clock.h"
#include "window/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the discs are drawn, which every tick of a busy board repaints.
const QRect kBoard(16, 16, 20 * ColCount, 20 * RowCount);
// How long the paint may take to come; offscreen it comes with the posted events, on X once the
// window system lets Qt paint.
constexpr auto kPaintDeadline = std::chrono::milliseconds(100);

QtBackend* backend = nullptr;


// Counts the paints of the client area, and those that reach the board.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget& client) { client.installEventFilter(this); }
    int Paints() const { return paints_; }
    int BoardPaints() const { return board_paints_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints_;
            if (static_cast<QPaintEvent*>(event)->region().intersects(kBoard)) ++board_paints_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int paints_ = 0;
    int board_paints_ = 0;
};

// The game window shown, Set points and Start game chosen, on a clock that never ticks by itself.
class GameOnQt {
public:
    GameOnQt() {
        backend->UseTimers(&clock_);
        application_ = std::make_unique<TApplication>(*backend, "/usr/games/life");
        application_->CreateForm(form_);
        form_->Show();
        Settle();
        form_->N4.Click();  // Set points
        form_->N1.Click();  // Start game
        Settle();
        watch_ = std::make_unique<PaintWatch>(QtWindowOf(*form_).Client());
    }
    ~GameOnQt() {
        watch_.reset();
        application_.reset();
        backend->UseTimers(nullptr);
    }
    GameOnQt(const GameOnQt&) = delete;
    GameOnQt& operator=(const GameOnQt&) = delete;

    TForm1& Form() const { return *form_; }

    // A new soup on the board, so the tick after it changes about half the discs.
    void NextSoup() { form_->GameControl().Board.Cells = soups_[turn_++ % 2]; }
    // A blinker alone, so every tick changes four discs.
    void PlaceBlinker() {
        CellArray cells{};
        for (const int row : {11, 12, 13}) cells[15 * RowCount + row] = 1;
        form_->GameControl().Board.Cells = cells;
    }
    // The next board of the kind benchmarked.
    void NextBoard(bool busy) {
        if (busy) NextSoup();
    }

    // Delivers the drawing's queued flush, then turns the event loop until the board is painted.
    // False if it never was.
    bool ShowDrawing() {
        const int before = watch_->BoardPaints();
        QCoreApplication::sendPostedEvents();
        const auto deadline = Clock::now() + kPaintDeadline;
        while (watch_->BoardPaints() == before && Clock::now() < deadline) QCoreApplication::processEvents();
        return watch_->BoardPaints() != before;
    }

    // Whatever is still pending; true if it painted anything.
    bool PaintedLater() {
        const int before = watch_->Paints();
        Settle();
        return watch_->Paints() != before;
    }

private:
    static void Settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    VirtualClock clock_;
    TForm1* form_ = nullptr;  // before the application, which clears it as the form goes
    std::unique_ptr<TApplication> application_;
    std::unique_ptr<PaintWatch> watch_;
    const CellArray soups_[2] = {Soup(1977), Soup(2024)};
    std::size_t turn_ = 0;
};

// The offscreen platform warns of every window shown that it cannot pass size hints on; the
// benchmark shows many windows, and the warning says nothing about them.
QtMessageHandler qt_messages = nullptr;
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    if (qt_messages != nullptr) qt_messages(type, context, message);
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Board kinds, the benchmarks' argument.
constexpr int kBusy = 1;
constexpr int kSmall = 0;

// The first tick also shortens the timer's interval; the ones timed are the steady ones.
void Prepare(GameOnQt& game, bool busy) {
    if (!busy) game.PlaceBlinker();
    game.Form().Timer1Timer();
    game.ShowDrawing();
}

void BM_TickOnQt(benchmark::State& state) {
    const bool busy = state.range(0) == kBusy;
    GameOnQt game;
    Prepare(game, busy);
    for (auto _ : state) {
        game.NextBoard(busy);
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        game.Form().Timer1Timer();
        benchmark::ClobberMemory();
        state.SetIterationTime(SecondsSince(start));
        // Shown before the next tick, as in play: each tick then draws onto a shown picture.
        if (!game.ShowDrawing()) {
            state.SkipWithError("the tick's drawing was never painted");
            break;
        }
    }
}
BENCHMARK(BM_TickOnQt)->ArgName("busy")->Arg(kBusy)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kNanosecond);

void BM_RepaintAfterTick(benchmark::State& state) {
    const bool busy = state.range(0) == kBusy;
    GameOnQt game;
    Prepare(game, busy);
    for (auto _ : state) {
        game.NextBoard(busy);
        game.Form().Timer1Timer();
        benchmark::ClobberMemory();
        const auto start = Clock::now();
        const bool painted = game.ShowDrawing();
        state.SetIterationTime(SecondsSince(start));
        if (!painted) {
            state.SkipWithError("the tick's drawing was never painted");
            break;
        }
        // A paint after the timed section would be drawing the timing missed.
        if (game.PaintedLater()) {
            state.SkipWithError("the client area was painted again after the timed repaint");
            break;
        }
    }
}
BENCHMARK(BM_RepaintAfterTick)->ArgName("busy")->Arg(kBusy)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    // --on-x: on the X server of DISPLAY (./bench starts an Xvfb), else offscreen. Frames come
    // back to back, so on X a repaint may also wait for the server to have read the last one.
    bool on_x = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--on-x") {
            on_x = true;
        } else {
            args.push_back(argv[i]);
        }
    }
    if (!InitializeBenchmarks(static_cast<int>(args.size()), args.data(),
                              {"--benchmark_repetitions=7", "--benchmark_enable_random_interleaving=true",
                               "--benchmark_report_aggregates_only=true"})) return 1;

    // One Qt application for the whole run.
    qputenv("QT_QPA_PLATFORM", on_x ? "xcb" : "offscreen");
    qt_messages = qInstallMessageHandler(QuietMessages);
    QtBackend qt("life");
    backend = &qt;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    backend = nullptr;
    if (reporter.Failed()) return 1;

    const char* platform = on_x ? "Xvfb" : "offscreen";
    for (const auto& [kind, arg] : {std::pair{"busy", kBusy}, std::pair{"small", kSmall}}) {
        const std::string suffix = "/busy:" + std::to_string(arg);
        const double tick = reporter.Seconds("BM_TickOnQt" + suffix);
        const double repaint = reporter.Seconds("BM_RepaintAfterTick" + suffix);
        if (tick <= 0.0 || repaint <= 0.0) continue;  // filtered out on the command line
        std::printf("repaint ratio %s %s %.2f (repaint %.1f us, tick %.1f us)\n", kind, platform, repaint / tick,
                    repaint * 1e6, tick * 1e6);
    }
    return 0;
}
