#pragma once

// A game window driven by random events side by side with its model, compared after every event.
// The window's side is played by one window system: the stand-in one or Qt's.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game_model.h"
#include "platform/application.h"
#include "random_events.h"
#include "virtual_clock.h"
#include "window/Unit1.h"

namespace model {

// Differences found, one per line; empty when everything agreed.
class Differences {
public:
    Differences() { out_ << std::boolalpha; }
    template <class Actual, class Expected>
    void Check(const char* what, const Actual& actual, const Expected& expected) {
        if (!(actual == expected)) out_ << "  " << what << ": game " << actual << ", model " << expected << '\n';
    }
    void Add(const std::string& lines) { out_ << lines; }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// What every window system shows of the form and its game: flags, counter, labels, timer, clock,
// error boxes, the board.
std::string FormDifferences(TForm1& form, const VirtualClock& clock, const TApplication& application,
                            const std::vector<ErrorBox>& error_boxes, const Game& game);

struct References {
    std::vector<Rgb> empty_board;
    std::vector<std::string> disc;
};
const References& LoadReferences();

std::string RgbText(Rgb pixel);

// An image of the client area, given by its rows (0xAARRGGBB, alpha ignored), against the one the
// model expects; pixels in the boxes left out are not compared. Empty when they agree; else the
// first differing pixel, the model's idea of its cell, and how many differ.
std::string ImageDifferences(int width, int height, const std::function<const std::uint32_t*(int y)>& row,
                               const Game& game, const std::vector<Box>& left_out = {});

// One game window, driven as its window system allows.
class WindowUnderTest {
public:
    virtual ~WindowUnderTest() = default;
    virtual void Apply(const script::Command& command) = 0;
    virtual std::pair<int, int> ClientSize() const = 0;
    virtual std::string StateDifferences(const Game& game) = 0;
    // What the window shows of its client area against the model's picture of it.
    virtual std::string ScreenDifferences(const Game& game) = 0;
};

struct Variant {
    std::string program;  // as it is run, for the replay line
    EventMix mix;
    TextMeasure measure = StandInMeasure;
    std::function<std::unique_ptr<WindowUnderTest>()> make_window;
    std::span<const std::uint64_t> seeds;
    int events = 0;         // per seed, unless LIFE_MODEL_EVENTS says otherwise
    int screen_every = 1;  // the screen compared every so many events of a window, and always
                           // after Exit game, exposing, maximizing, restoring and while maximized
};

// The test of default seed `index`, or of the one LIFE_MODEL_SEED asks to replay: plays the events
// and fails with the differences, the last events and a replay line.
void CheckSeed(const Variant& variant, int index);

}  // namespace model
