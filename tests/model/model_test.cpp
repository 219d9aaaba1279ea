// The game window driven by random events side by side with its model, compared after every event.
// Replay one run: LIFE_MODEL_SEED=<seed> [LIFE_MODEL_EVENTS=<count>] ./model_test
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "game_model.h"
#include "reference.h"

namespace {

constexpr std::uint64_t kDefaultSeeds[] = {1, 20250101, 777};
constexpr int kDefaultEvents = 5000;
constexpr int kPictureEvery = 50;
constexpr std::size_t kHistory = 16;

// Same numbers on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int Between(int low, int high) {
        return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool Chance(int per_mille) { return Between(0, 999) < per_mille; }
    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N]) { return items[Next() % N]; }

private:
    std::uint64_t state_;
};

struct Step {
    enum class What { Menu, Press, Release, Wait, Refuse } what;
    int entry = 0;  // Menu
    model::Button button = model::Button::Left;
    int x = 0;
    int y = 0;
    bool double_click = false;
    std::int64_t ms = 0;  // Wait
    bool refusing = false;
};

struct Event {
    std::string name;
    std::vector<Step> steps;
};

const char* ButtonName(model::Button button) {
    return button == model::Button::Left ? "L" : button == model::Button::Right ? "R" : "M";
}

std::string Describe(const Event& event) {
    std::ostringstream out;
    out << event.name << ":";
    for (const Step& s : event.steps) {
        switch (s.what) {
            case Step::What::Menu: out << " N" << s.entry; break;
            case Step::What::Press:
                out << " down " << ButtonName(s.button) << (s.double_click ? "(double)" : "") << " (" << s.x << ", "
                    << s.y << ")";
                break;
            case Step::What::Release:
                out << " up " << ButtonName(s.button) << " (" << s.x << ", " << s.y << ")";
                break;
            case Step::What::Wait: out << " wait " << s.ms << " ms"; break;
            case Step::What::Refuse: out << (s.refusing ? " timers refused" : " timers given"); break;
        }
    }
    return out.str();
}

// Makes the events: clicks where they matter most, waits that land on and just before ticks.
class EventMaker {
public:
    explicit EventMaker(std::uint64_t seed) : random_(seed) {}

    Event Next(const model::Game& game) {
        // Refusals come now and then, and often while the first generation's restart is ahead.
        const bool first_restart_ahead = game.GameStarted == 1 && game.Timer.Running && game.Timer.Interval != 500;
        if (random_.Chance(game.Refusing() ? 150 : first_restart_ahead ? 400 : 15)) {
            return {"timers", {Refuse(!game.Refusing())}};
        }
        if (random_.Chance(2)) return {"menu", {Menu(6)}};
        if (random_.Chance(game.PointsSet == 1 ? 8 : 30)) return {"menu", {Menu(4)}};
        const int roll = random_.Between(0, 99);
        if (roll < 20) {
            static const int kEntries[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5};
            return {"menu", {Menu(random_.Pick(kEntries))}};
        }
        if (roll < 48) return {"wait", {Wait(game)}};
        return Gesture(game);
    }

private:
    static Step Menu(int entry) { return {Step::What::Menu, entry}; }
    static Step Refuse(bool refusing) {
        Step s{Step::What::Refuse};
        s.refusing = refusing;
        return s;
    }
    static Step Press(model::Button button, std::pair<int, int> at, bool double_click = false) {
        Step s{Step::What::Press};
        s.button = button;
        s.x = at.first;
        s.y = at.second;
        s.double_click = double_click;
        return s;
    }
    static Step Release(model::Button button, std::pair<int, int> at) {
        Step s{Step::What::Release};
        s.button = button;
        s.x = at.first;
        s.y = at.second;
        return s;
    }

    Step Wait(const model::Game& game) {
        Step s{Step::What::Wait};
        const int roll = random_.Between(0, 99);
        const std::int64_t to_due = game.Timer.Running ? game.Timer.Due - game.Now : -1;
        if (roll < 12 && to_due >= 0) s.ms = to_due;
        else if (roll < 22 && to_due >= 1) s.ms = to_due - 1;
        else if (roll < 27) s.ms = 0;
        else if (roll < 60) s.ms = random_.Between(1, 120);
        else s.ms = random_.Between(0, 3000);
        return s;
    }

    std::pair<int, int> Point() {
        static const int kEdges[] = {15, 16, 514, 515, 654, 655};
        const int roll = random_.Between(0, 99);
        std::pair<int, int> p;
        if (roll < 30) {
            p = {random_.Between(16, 654), random_.Between(16, 514)};
        } else if (roll < 60) {  // near the last cell clicked, inside a cell
            const int c = std::clamp(last_column_ + random_.Between(-2, 2), 0, model::kColumns - 1);
            const int r = std::clamp(last_row_ + random_.Between(-2, 2), 0, model::kRows - 1);
            p = {15 + 20 * c + random_.Between(1, 19), 15 + 20 * r + random_.Between(1, 19)};
        } else if (roll < 68) {  // a grid line
            if (random_.Chance(500)) p = {15 + 20 * random_.Between(0, 32), random_.Between(10, 520)};
            else p = {random_.Between(10, 660), 15 + 20 * random_.Between(0, 25)};
        } else if (roll < 78) {  // the board's edges
            const int which = random_.Between(0, 2);
            p = {which == 1 ? random_.Between(16, 654) : random_.Pick(kEdges),
                 which == 0 ? random_.Between(16, 514) : random_.Pick(kEdges)};
        } else if (roll < 85) {  // the client area around the board
            switch (random_.Between(0, 3)) {
                case 0: p = {random_.Between(0, 15), random_.Between(0, 544)}; break;
                case 1: p = {random_.Between(655, 676), random_.Between(0, 544)}; break;
                case 2: p = {random_.Between(0, 676), random_.Between(0, 15)}; break;
                default: p = {random_.Between(0, 676), random_.Between(515, 544)}; break;
            }
        } else if (roll < 94) {  // on and around the labels
            p = {random_.Between(214, 420), random_.Between(516, 544)};
        } else {  // outside the client area
            switch (random_.Between(0, 3)) {
                case 0: p = {random_.Between(-20, -1), random_.Between(-5, 560)}; break;
                case 1: p = {random_.Between(677, 700), random_.Between(-5, 560)}; break;
                case 2: p = {random_.Between(-5, 700), random_.Between(-20, -1)}; break;
                default: p = {random_.Between(-5, 700), random_.Between(545, 560)}; break;
            }
        }
        if (p.first >= 16 && p.first <= 654 && p.second >= 16 && p.second <= 514) {
            last_column_ = (p.first - 16) / 20;
            last_row_ = (p.second - 16) / 20;
        }
        return p;
    }

    Event Gesture(const model::Game& game) {
        using model::Button;
        const int roll = random_.Between(0, 99);
        if (roll < 55) {
            const auto p = Point();
            return {"click", {Press(Button::Left, p), Release(Button::Left, p)}};
        }
        if (roll < 70) return {"drag", {Press(Button::Left, Point()), Release(Button::Left, Point())}};
        if (roll < 80) {
            const auto p = Point();
            return {"double click",
                    {Press(Button::Left, p), Release(Button::Left, p), Press(Button::Left, p, true),
                     Release(Button::Left, p)}};
        }
        if (roll < 88) {
            const Button button = random_.Chance(700) ? Button::Right : Button::Middle;
            const auto p = Point();
            return {"other button", {Press(button, p, random_.Chance(200)), Release(button, p)}};
        }
        if (roll < 94) {  // another button pressed and released while the left one is held
            return {"left held, right clicked",
                    {Press(Button::Left, Point()), Press(Button::Right, Point()), Release(Button::Right, Point()),
                     Release(Button::Left, Point())}};
        }
        // Held down while time passes.
        return {"held", {Press(Button::Left, Point()), Wait(game), Release(Button::Left, Point())}};
    }

    Random random_;
    int last_column_ = 10;
    int last_row_ = 10;
};

TMouseButton ToForm(model::Button button) {
    return button == model::Button::Left ? TMouseButton::Left
           : button == model::Button::Right ? TMouseButton::Right
                                            : TMouseButton::Middle;
}

void Apply(const Step& s, GameWindow& window, model::Game& game) {
    switch (s.what) {
        case Step::What::Menu:
            window.Choose(s.entry);
            game.Choose(s.entry);
            break;
        case Step::What::Press:
            window.form->MouseDown(ToForm(s.button), {s.x, s.y}, s.double_click);
            game.Press(s.button, s.x, s.y, s.double_click);
            break;
        case Step::What::Release:
            window.form->MouseUp(ToForm(s.button), {s.x, s.y});
            game.Release(s.button, s.x, s.y);
            break;
        case Step::What::Wait:
            window.Clock().Advance(s.ms);
            game.Wait(s.ms);
            break;
        case Step::What::Refuse:
            window.Clock().SetRefusing(s.refusing);
            game.SetRefusing(s.refusing);
            break;
    }
}

std::string BoardRows(const model::Game& game) {
    std::string text;
    for (int r = 0; r < model::kRows; ++r) {
        for (int c = 0; c < model::kColumns; ++c) text += game.Cells[c][r] == 1 ? 'O' : '.';
        text += '\n';
    }
    return text;
}

std::string SideBySide(const std::string& left, const std::string& right) {
    std::istringstream a(left);
    std::istringstream b(right);
    std::ostringstream out;
    std::string x;
    std::string y;
    out << "    game" << std::string(model::kColumns - 1, ' ') << "model\n";
    while (std::getline(a, x) && std::getline(b, y)) out << "    " << x << "   " << y << '\n';
    return out.str();
}

std::string Quoted(const std::string& text) { return '"' + text + '"'; }

// Every difference in the state, one per line; empty when they agree.
std::string StateDifferences(GameWindow& window, const model::Game& game) {
    std::ostringstream out;
    out << std::boolalpha;
    auto check = [&out](const char* what, const auto& actual, const auto& expected) {
        if (!(actual == expected)) out << "  " << what << ": game " << actual << ", model " << expected << '\n';
    };
    const GameState& state = window.State();
    TForm1& form = *window.form;
    check("PointsSet", int{state.PointsSet}, int{game.PointsSet});
    check("GameStarted", int{state.GameStarted}, int{game.GameStarted});
    check("Generation", state.Generation, game.Generation);
    check("Labelpok caption", Quoted(form.Labelpok.Caption()), Quoted(game.Caption));
    const model::Box box = game.LabelpokBox();
    const PixelRect bounds = form.Labelpok.Bounds();
    check("Labelpok right", bounds.Right, box.Right);
    check("Labelpok bottom", bounds.Bottom, box.Bottom);
    check("Timer1 Enabled", form.Timer1.Enabled(), game.Timer.Enabled);
    check("Timer1 Interval", form.Timer1.Interval(), game.Timer.Interval);
    check("Timer1 Running", form.Timer1.Running(), game.Timer.Running);
    check("clock", window.Clock().Now(), game.Now);
    check("system timers", window.Clock().ActiveCount(), std::size_t{game.Timer.Running ? 1u : 0u});
    check("terminated", window.application.Terminated(), game.Terminated);
    check("quit requests", window.backend.QuitRequests(), game.Terminated ? 1 : 0);

    const auto& boxes = window.backend.ErrorBoxes();
    check("error boxes", boxes.size(), game.ErrorBoxes.size());
    for (std::size_t i = 0; i < boxes.size() && i < game.ErrorBoxes.size(); ++i) {
        if (boxes[i].Title != game.ErrorBoxes[i].Title || boxes[i].Text != game.ErrorBoxes[i].Text) {
            out << "  error box " << i << ": game " << Quoted(boxes[i].Title) << " / " << Quoted(boxes[i].Text)
                << ", model " << Quoted(game.ErrorBoxes[i].Title) << " / " << Quoted(game.ErrorBoxes[i].Text)
                << '\n';
        }
    }

    const LifeBoard& board = window.GameControl().Board;
    int differing = 0;
    std::ostringstream cells;
    for (int c = 0; c < model::kColumns; ++c) {
        for (int r = 0; r < model::kRows; ++r) {
            if (board.At(c, r) != game.Cells[c][r]) {
                if (differing++ < 8) cells << " (" << c << ", " << r << ")";
            }
        }
    }
    if (differing > 0) {
        out << "  board: " << differing << " cells differ, first" << cells.str() << '\n'
            << SideBySide(BoardText(board), BoardRows(game));
    }
    int snapshot = 0;
    for (const std::uint8_t cell : board.PrevCells) snapshot += cell != 0 ? 1 : 0;
    if (snapshot > 0) out << "  board snapshot: " << snapshot << " cells not 0 outside a generation\n";
    return out.str();
}

struct References {
    std::vector<model::Rgb> empty_board;
    std::vector<std::string> disc;
};

const References& LoadReferences() {
    static const References refs = [] {
        References r;
        const reference::Picture board = reference::LoadPpm(reference::Path("empty_board.ppm"));
        if (board.Width == model::kClientWidth && board.Height == model::kClientHeight) r.empty_board = board.Pixels;
        for (const reference::TextCase& c : reference::LoadTextCases(reference::Path("cell_disc.txt"))) {
            if (c.Header == "ellipse 18 18") r.disc = c.Rows;
        }
        return r;
    }();
    return refs;
}

std::string Rgb(model::Rgb pixel) {
    std::ostringstream out;
    out << "RGB(" << ((pixel >> 16) & 0xFF) << ", " << ((pixel >> 8) & 0xFF) << ", " << (pixel & 0xFF) << ")";
    return out.str();
}

std::string PictureDifferences(const Surface& surface, const model::Game& game) {
    const References& refs = LoadReferences();
    const std::vector<model::Rgb> expected = model::Render(game, refs.empty_board, refs.disc);
    std::ostringstream out;
    if (surface.Width() != model::kClientWidth || surface.Height() != model::kClientHeight) {
        out << "  picture size " << surface.Width() << " x " << surface.Height() << '\n';
        return out.str();
    }
    int differing = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        const Pixel* row = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            const model::Rgb want = expected[static_cast<std::size_t>(y) * model::kClientWidth + x];
            const model::Rgb got = row[x] | 0xFF000000u;
            if (got == want) continue;
            if (differing++ == 0) {
                out << "  picture: first differing pixel (" << x << ", " << y << "): " << Rgb(got) << ", expected "
                    << Rgb(want);
                const int c = (x - 16) / 20;
                const int r = (y - 16) / 20;
                if (x >= 16 && y >= 16 && c < model::kColumns && r < model::kRows) {
                    out << "; in cell (" << c << ", " << r << "), model cell " << int{game.Cells[c][r]};
                    if (const auto& disc = game.Discs[c][r]) {
                        out << ", last disc pen " << Rgb(disc->Pen) << " brush " << Rgb(disc->Brush);
                    } else {
                        out << ", no disc drawn since Set points";
                    }
                }
            }
        }
    }
    if (differing > 0) out << "; " << differing << " pixels differ\n";
    return out.str();
}

std::optional<std::uint64_t> FromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0') {
        ADD_FAILURE() << name << " is not a number: " << text;
        return std::nullopt;
    }
    return value;
}

struct Outcome {
    std::string failure;  // empty: the game followed the model to the end
    int failed_at = -1;
    bool picture_only = false;  // the state agreed, the picture did not
    std::string summary;
};

// Plays one seed's events on a window and on the model, the picture compared every so many events,
// at every Exit game and after the last event.
Outcome Play(std::uint64_t seed, int events, int picture_every) {
    EventMaker maker(seed);
    auto window = std::make_unique<GameWindow>();
    model::Game game;
    std::deque<std::string> history;
    auto remember = [&history](std::string line) {
        history.push_back(std::move(line));
        if (history.size() > kHistory) history.pop_front();
    };
    int episode = 0;
    int episode_start = 0;
    model::Tally total;
    int max_generation = 0;
    int error_boxes = 0;
    int most_alive = 0;
    auto close_episode = [&] {
        const model::Tally& t = game.Counts;
        total.Clicks += t.Clicks;
        total.Toggles += t.Toggles;
        total.LabelPresses += t.LabelPresses;
        total.Steps += t.Steps;
        total.IdleTicks += t.IdleTicks;
        total.TickRefusals += t.TickRefusals;
        max_generation = std::max(max_generation, game.Generation);
        error_boxes += static_cast<int>(game.ErrorBoxes.size());
    };

    for (int index = 0; index < events; ++index) {
        const Event event = maker.Next(game);
        std::ostringstream line;
        line << "  #" << index << " at " << game.Now << " ms: " << Describe(event);
        remember(line.str());
        for (const Step& s : event.steps) Apply(s, *window, game);
        int alive = 0;
        for (const auto& column : game.Cells) {
            for (const std::uint8_t cell : column) alive += cell;
        }
        most_alive = std::max(most_alive, alive);

        std::string differences = StateDifferences(*window, game);
        const bool picture_only = differences.empty();
        const bool last = index + 1 == events;
        if (picture_only && (game.Terminated || last || (index - episode_start) % picture_every == 0)) {
            differences = PictureDifferences(window->form->Picture(), game);
        }
        if (!differences.empty()) {
            std::ostringstream report;
            report << "seed " << seed << ", event #" << index << " (window " << episode << ", from event #"
                   << episode_start << "), the game disagrees with the model:\n"
                   << differences << "last events:\n";
            for (const std::string& h : history) report << h << '\n';
            report << "replay: LIFE_MODEL_SEED=" << seed << " LIFE_MODEL_EVENTS=" << index + 1 << " model_test";
            return {report.str(), index, picture_only, {}};
        }

        if (game.Terminated) {  // Exit game: the next events go to a new program
            close_episode();
            window.reset();
            window = std::make_unique<GameWindow>();
            game = model::Game{};
            ++episode;
            episode_start = index + 1;
            remember("  -- a new window --");
        }
    }
    close_episode();
    std::ostringstream summary;
    summary << "seed " << seed << ": " << events << " events, " << episode + 1 << " windows, " << total.Steps
            << " generations (up to " << max_generation << "), " << total.IdleTicks << " idle ticks, "
            << total.Clicks << " clicks (" << total.Toggles << " toggles), " << total.LabelPresses
            << " presses on labels, " << error_boxes << " error boxes (" << total.TickRefusals
            << " from a generation), at most " << most_alive << " cells alive\n";
    return {{}, -1, false, summary.str()};
}

class GameModel : public ::testing::TestWithParam<int> {};

TEST_P(GameModel, AgreesUnderRandomEvents) {
    const std::optional<std::uint64_t> seed_override = FromEnvironment("LIFE_MODEL_SEED");
    if (seed_override && GetParam() != 0) GTEST_SKIP() << "LIFE_MODEL_SEED replays one run";
    const std::uint64_t seed = seed_override.value_or(kDefaultSeeds[GetParam()]);
    const int events = static_cast<int>(FromEnvironment("LIFE_MODEL_EVENTS").value_or(kDefaultEvents));
    const References& refs = LoadReferences();
    ASSERT_EQ(refs.empty_board.size(), static_cast<std::size_t>(model::kClientWidth) * model::kClientHeight);
    ASSERT_EQ(refs.disc.size(), static_cast<std::size_t>(model::kDiscSize));
    for (const std::string& row : refs.disc) ASSERT_EQ(row.size(), static_cast<std::size_t>(model::kDiscSize));

    const Outcome outcome = Play(seed, events, kPictureEvery);
    if (outcome.failure.empty()) {
        std::cout << outcome.summary;
        return;
    }
    std::string report = outcome.failure;
    if (outcome.picture_only) {  // find the event that first made the picture differ
        const Outcome first = Play(seed, outcome.failed_at + 1, 1);
        if (!first.failure.empty() && first.failed_at < outcome.failed_at) {
            report += "\n\nwith the picture compared after every event, the first difference:\n" + first.failure;
        }
    }
    FAIL() << report;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GameModel, ::testing::Range(0, static_cast<int>(std::size(kDefaultSeeds))),
                         [](const ::testing::TestParamInfo<int>& run) { return "Run" + std::to_string(run.param); });

}  // namespace
