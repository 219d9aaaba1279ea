/*
 * Plays the random events of one seed on a game window and on its model in step, and stops at the
 * first disagreement. CheckSeed settles the seed and the number of events, makes sure the
 * reference pictures were loaded, and hands over to Play. Play gives each command to the window
 * first and to the model second, then compares the state after every event and the screen after
 * some of them. FormDifferences and ImageDifferences do the comparing and return text, where an
 * empty string means agreement. The events are drawn from the model's state, so a seed replays
 * only while the model behaves the same.
 */
#include "side_by_side.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>

#include "formats.h"
#include "game_fixture.h"
#include "reference.h"

namespace model {

namespace {

// Lines kept for the report; the marker for a new window takes up one of them too.
constexpr std::size_t kHistory = 16;

// Goes through the same formatter family as the form's own board, so both texts can be set next to
// each other line by line.
std::string BoardRows(const Game& game) {
    return formats::BoardText(kColumns, kRows, [&game](int c, int r) { return game.Cells[c][r] == 1; });
}

// Pairs the lines of two board texts and stops at the shorter one. The heading lines up when a row
// has kColumns characters: "game" and kColumns - 1 spaces fill kColumns + 3 places, as do a row
// and the three spaces after it.
std::string SideBySide(const std::string& left, const std::string& right) {
    std::istringstream a(left);
    std::istringstream b(right);
    std::ostringstream out;
    std::string x;
    std::string y;
    out << "    game" << std::string(kColumns - 1, ' ') << "model\n";
    while (std::getline(a, x) && std::getline(b, y)) out << "    " << x << "   " << y << '\n';
    return out.str();
}

// The quotes make an empty caption or a trailing space visible in a report.
std::string Quoted(const std::string& text) { return '"' + text + '"'; }

std::string BoundsText(int left, int top, int right, int bottom) {
    std::ostringstream out;
    out << "(" << left << ", " << top << ")-(" << right << ", " << bottom << ")";
    return out.str();
}
std::string BoundsText(const PixelRect& r) { return BoundsText(r.Left, r.Top, r.Right, r.Bottom); }
std::string BoundsText(const Box& b) { return BoundsText(b.Left, b.Top, b.Right, b.Bottom); }

// Whatever is neither left nor right counts as the middle button.
Button ToModel(script::MouseButton button) {
    return button == script::MouseButton::Left    ? Button::Left
           : button == script::MouseButton::Right ? Button::Right
                                                  : Button::Middle;
}

// Must run after the window has had the same command, because maximizing takes its size from the
// window.
void ApplyToModel(const script::Command& c, Game& game, const WindowUnderTest& window) {
    using script::Action;
    switch (c.What) {
        // The script's entry numbers are one lower than those the model takes: entry 0 is the
        // model's choice 1.
        case Action::Menu: game.Choose(c.Entry + 1); break;
        case Action::Click:
            game.Press(ToModel(c.Button), c.X, c.Y, false);
            game.Release(ToModel(c.Button), c.X, c.Y);
            break;
        case Action::Press: game.Press(ToModel(c.Button), c.X, c.Y, false); break;
        case Action::DoubleClick: game.Press(ToModel(c.Button), c.X, c.Y, true); break;
        case Action::Release: game.Release(ToModel(c.Button), c.X, c.Y); break;
        case Action::Wait: game.Wait(c.Milliseconds); break;
        case Action::TimersFail: game.SetRefusing(true); break;
        case Action::TimersOk: game.SetRefusing(false); break;
        case Action::Expose: break;  // what the window shows stays the same
        case Action::Maximize: {
            // The model cannot know this size, so it is read from the window, already maximized by
            // now. The comparison therefore cannot catch a wrong size here by itself.
            const auto [width, height] = window.ClientSize();  // as large as the screen allows
            game.Maximize(width, height);
            break;
        }
        case Action::Restore: game.Restore(); break;
        // These fail the test without ending it: the model is left as it was and the play goes on.
        case Action::Snapshot:
        case Action::Pattern:
        case Action::Print:
        case Action::Close: ADD_FAILURE() << "the model does not follow " << script::Text(c); break;
    }
}

// One such command among several is enough to have the screen compared after the event, whatever
// the interval.
bool ShowsTheWindow(const Event& event) {
    return std::any_of(event.commands.begin(), event.commands.end(), [](const script::Command& c) {
        return c.What == script::Action::Expose || c.What == script::Action::Maximize ||
               c.What == script::Action::Restore;
    });
}

// Unset and empty both mean no value. The whole text has to be a number: "12x" stops at the x,
// which fails the test and gives no value, so the caller goes on with its default.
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
    // Index of the event, counted from 0 over all windows of the run; -1 when nothing failed.
    int failed_at = -1;
    bool screen_only = false;  // the state agreed, the screen did not
    std::string summary;
};

// Plays one seed's events on a window and on the model, the screen compared every so many events,
// whenever the window was shown anew, at every Exit game and after the last event.
Outcome Play(const Variant& variant, std::uint64_t seed, int events, int screen_every) {
    // One maker serves the whole run, across new windows, so the random numbers go on instead of
    // starting again.
    EventMaker maker(seed, variant.mix);
    std::unique_ptr<WindowUnderTest> window = variant.make_window();
    Game game(variant.measure);
    std::deque<std::string> history;
    auto remember = [&history](std::string line) {
        history.push_back(std::move(line));
        if (history.size() > kHistory) history.pop_front();
    };
    int episode = 0;
    int episode_start = 0;
    Tally total;
    int max_generation = 0;
    int error_boxes = 0;
    int most_alive = 0;
    int exposes = 0;
    // Adds the current window's figures to the run's. Call it before the model is replaced, since
    // the counts go with it.
    auto close_episode = [&] {
        const Tally& t = game.Counts;
        total.Clicks += t.Clicks;
        total.Toggles += t.Toggles;
        total.LabelPresses += t.LabelPresses;
        total.Steps += t.Steps;
        total.IdleTicks += t.IdleTicks;
        total.TickRefusals += t.TickRefusals;
        total.Maximized += t.Maximized;
        max_generation = std::max(max_generation, game.Generation);
        error_boxes += static_cast<int>(game.ErrorBoxes.size());
    };

    for (int index = 0; index < events; ++index) {
        const Event event = maker.Next(game);
        std::ostringstream line;
        line << "  #" << index << " at " << game.Now << " ms: " << Describe(event);
        // Remembered before it is applied, so the failing event is the last line of the report,
        // with the time at which it began.
        remember(line.str());
        for (const script::Command& command : event.commands) {
            window->Apply(command);
            ApplyToModel(command, game, *window);
            if (command.What == script::Action::Expose) ++exposes;
        }
        int alive = 0;
        for (const auto& column : game.Cells) {
            for (const std::uint8_t cell : column) alive += cell;
        }
        most_alive = std::max(most_alive, alive);

        std::string differences = window->StateDifferences(game);
        // Taken before the screen is looked at: if differences turn up after this, they can only
        // come from the screen.
        const bool screen_only = differences.empty();
        const bool last = index + 1 == events;
        // The interval counts from the window's first event, which is thus always compared. With
        // an interval of 50 and a window starting at event 120, that means 120, 170, 220 and so
        // on.
        const bool look = game.Terminated || last || (index - episode_start) % screen_every == 0 ||
                          ShowsTheWindow(event) || game.Maximized;
        if (screen_only && look) differences = window->ScreenDifferences(game);
        if (!differences.empty()) {
            std::ostringstream report;
            report << "seed " << seed << ", event #" << index << " (window " << episode << ", from event #"
                   << episode_start << "), the game disagrees with the model:\n"
                   << differences << "last events:\n";
            for (const std::string& h : history) report << h << '\n';
            // An index counts from 0, so a failure at event 41 asks for 42 events. That makes it
            // the last event of the replay, and the screen is compared there as well.
            report << "replay: LIFE_MODEL_SEED=" << seed << " LIFE_MODEL_EVENTS=" << index + 1 << ' '
                   << variant.program;
            return {report.str(), index, screen_only, {}};
        }

        if (game.Terminated) {  // Exit game: the next events go to a new program
            close_episode();
            // Without this the new window would be built while the old one still exists, as an
            // assignment makes the new object first.
            window.reset();
            window = variant.make_window();
            game = Game(variant.measure);
            ++episode;
            episode_start = index + 1;
            remember("  -- a new window --");
        }
    }
    // The window still open at the end has not been counted yet.
    close_episode();
    std::ostringstream summary;
    summary << "seed " << seed << ": " << events << " events, " << episode + 1 << " windows, " << total.Steps
            << " generations (up to " << max_generation << "), " << total.IdleTicks << " idle ticks, "
            << total.Clicks << " clicks (" << total.Toggles << " toggles), " << total.LabelPresses
            << " presses on labels, " << error_boxes << " error boxes (" << total.TickRefusals
            << " from a generation), at most " << most_alive << " cells alive";
    if (variant.mix.expose_per_mille > 0) summary << ", " << exposes << " exposes";
    if (variant.mix.maximize_per_mille > 0) summary << ", maximized " << total.Maximized << " times";
    summary << '\n';
    return {{}, -1, false, summary.str()};
}

}  // namespace

// Collects every difference instead of stopping at the first, so that one report shows how the
// fields went wrong together.
std::string FormDifferences(TForm1& form, const VirtualClock& clock, const TApplication& application,
                            const std::vector<ErrorBox>& error_boxes, const Game& game) {
    Differences d;
    const GameState& state = form.GameControl().State;
    // As int the flags are printed as numbers, not as characters or as true and false.
    d.Check("PointsSet", int{state.PointsSet}, int{game.PointsSet});
    d.Check("GameStarted", int{state.GameStarted}, int{game.GameStarted});
    d.Check("Generation", state.Generation, game.Generation);
    d.Check("Labelpok caption", Quoted(form.Labelpok.Caption()), Quoted(game.Caption));
    d.Check("Labelpok bounds", BoundsText(form.Labelpok.Bounds()), BoundsText(game.LabelpokBox()));
    d.Check("Label1 bounds", BoundsText(form.Label1.Bounds()), BoundsText(game.Label1Box()));
    d.Check("Timer1 Enabled", form.Timer1.Enabled(), game.Timer.Enabled);
    d.Check("Timer1 Interval", form.Timer1.Interval(), game.Timer.Interval);
    d.Check("Timer1 Running", form.Timer1.Running(), game.Timer.Running);
    d.Check("clock", clock.Now(), game.Now);
    // The clock may hold one timer while the model's runs and none otherwise, so a timer left
    // behind or started twice shows up here.
    d.Check("system timers", clock.ActiveCount(), std::size_t{game.Timer.Running ? 1u : 0u});
    d.Check("terminated", application.Terminated(), game.Terminated);
    d.Check("client width", form.ClientWidth(), game.ClientWidth);
    d.Check("client height", form.ClientHeight(), game.ClientHeight);

    d.Check("error boxes", error_boxes.size(), game.ErrorBoxes.size());
    // Only boxes both sides have are compared by text; a surplus on one side is reported by the
    // count above.
    for (std::size_t i = 0; i < error_boxes.size() && i < game.ErrorBoxes.size(); ++i) {
        const ErrorBox& shown = error_boxes[i];
        const ErrorBox& expected = game.ErrorBoxes[i];
        if (shown.Title != expected.Title || shown.Text != expected.Text) {
            std::ostringstream line;
            line << "  error box " << i << ": game " << Quoted(shown.Title) << " / " << Quoted(shown.Text)
                 << ", model " << Quoted(expected.Title) << " / " << Quoted(expected.Text) << '\n';
            d.Add(line.str());
        }
    }

    const LifeBoard& board = form.GameControl().Board;
    int differing = 0;
    std::ostringstream cells;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            if (board.At(c, r) != game.Cells[c][r]) {
                // Names the first eight cells but goes on counting, so the total is right.
                if (differing++ < 8) cells << " (" << c << ", " << r << ")";
            }
        }
    }
    if (differing > 0) {
        std::ostringstream lines;
        lines << "  board: " << differing << " cells differ, first" << cells.str() << '\n'
              << SideBySide(BoardText(board), BoardRows(game));
        d.Add(lines.str());
    }
    // Held to a fixed rule, not to the model: between events no generation is under way, so the
    // snapshot has to be all 0.
    int snapshot = 0;
    for (const std::uint8_t cell : board.PrevCells) snapshot += cell != 0 ? 1 : 0;
    if (snapshot > 0) {
        d.Add("  board snapshot: " + std::to_string(snapshot) + " cells not 0 outside a generation\n");
    }
    return d.Text();
}

const References& LoadReferences() {
    // Loaded on first use and kept for all later comparisons. A picture of the wrong size or an
    // absent disc leaves its member empty, which CheckSeed turns into a failure.
    static const References refs = [] {
        References r;
        const reference::Picture board = reference::LoadPpm(reference::Path("empty_board.ppm"));
        if (board.Width == kClientWidth && board.Height == kClientHeight) r.empty_board = board.Pixels;
        for (const reference::TextCase& c : reference::LoadTextCases(reference::Path("cell_disc.txt"))) {
            if (c.Header == "ellipse 18 18") r.disc = c.Rows;
        }
        return r;
    }();
    return refs;
}

// Leaves out the alpha byte: 0xFF0000FF gives RGB(0, 0, 255).
std::string RgbText(Rgb pixel) {
    std::ostringstream out;
    out << "RGB(" << ((pixel >> 16) & 0xFF) << ", " << ((pixel >> 8) & 0xFF) << ", " << (pixel & 0xFF) << ")";
    return out.str();
}

std::string ImageDifferences(int width, int height, const std::function<const std::uint32_t*(int y)>& row,
                               const Game& game, const std::vector<Box>& left_out) {
    std::ostringstream out;
    // Has to come first: the pixel index below uses this width for the model's image too, so a
    // different size would read the wrong pixels or run past the end.
    if (width != game.ClientWidth || height != game.ClientHeight) {
        out << "  image size " << width << " x " << height << ", model " << game.ClientWidth << " x "
            << game.ClientHeight << '\n';
        return out.str();
    }
    const References& refs = LoadReferences();
    static std::vector<Rgb> expected;  // kept: a fresh image for every comparison costs more than comparing
    Render(game, refs.empty_board, refs.disc, expected);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* pixels = row(y);
        for (int x = 0; x < width; ++x) {
            const Rgb want = expected[static_cast<std::size_t>(y) * width + x];
            // The alpha byte is forced to opaque so that it cannot make equal colours differ.
            const Rgb got = pixels[x] | 0xFF000000u;
            if (got == want) continue;
            // Asked only of pixels that differ, which spares the search through the boxes for all
            // the others.
            if (std::any_of(left_out.begin(), left_out.end(), [&](const Box& b) { return b.Contains(x, y); })) {
                continue;
            }
            if (differing++ == 0) {
                out << "  image: first differing pixel (" << x << ", " << y << "): " << RgbText(got)
                    << ", expected " << RgbText(want);
                // Cells are 20 pixels wide and start at 16: x = 57 gives 41 / 20, column 2.
                const int c = (x - 16) / 20;
                const int r = (y - 16) / 20;
                // The tests on x and y are needed besides those on c and r, since division rounds
                // towards zero: x = 10 gives -6 / 20 = 0 and would pass for column 0. The upper
                // limits keep pixels beyond the board from indexing outside the cells.
                if (x >= 16 && y >= 16 && c < kColumns && r < kRows) {
                    out << "; in cell (" << c << ", " << r << "), model cell " << int{game.Cells[c][r]};
                    if (const auto& disc = game.Discs[c][r]) {
                        out << ", last disc pen " << RgbText(disc->Pen) << " brush " << RgbText(disc->Brush);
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

void CheckSeed(const Variant& variant, int index) {
    const std::optional<std::uint64_t> seed_override = FromEnvironment("LIFE_MODEL_SEED");
    // A replay needs one run, so the first takes the seed and the others are skipped.
    if (seed_override && index != 0) GTEST_SKIP() << "LIFE_MODEL_SEED replays one run";
    const std::uint64_t seed = seed_override.value_or(variant.seeds[static_cast<std::size_t>(index)]);
    const int events = static_cast<int>(FromEnvironment("LIFE_MODEL_EVENTS").value_or(variant.events));
    const References& refs = LoadReferences();
    // Without whole references the model's picture would mean nothing, so the test ends here
    // before any event is played.
    ASSERT_EQ(refs.empty_board.size(), static_cast<std::size_t>(kClientWidth) * kClientHeight);
    ASSERT_EQ(refs.disc.size(), static_cast<std::size_t>(kDiscSize));
    for (const std::string& row : refs.disc) ASSERT_EQ(row.size(), static_cast<std::size_t>(kDiscSize));

    const Outcome outcome = Play(variant, seed, events, variant.screen_every);
    if (outcome.failure.empty()) {
        std::cout << outcome.summary;
        return;
    }
    std::string report = outcome.failure;
    // With an interval above 1 the screen may have gone wrong some events before it was looked at.
    // Playing the same seed again with every screen compared finds the place: a failure seen at
    // event 150 is replayed with 151 events and may turn out to begin at 137. State differences
    // need no second run, as the state is compared after every event.
    if (outcome.screen_only && variant.screen_every > 1) {  // find the event that first made the screen differ
        const Outcome first = Play(variant, seed, outcome.failed_at + 1, 1);
        if (!first.failure.empty() && first.failed_at < outcome.failed_at) {
            report += "\n\nwith the screen compared after every event, the first difference:\n" + first.failure;
        }
    }
    FAIL() << report;
}

}  // namespace model
