/*
 * Turns a seeded stream of numbers and the model's current state into the next thing done to the
 * window, a single command or a short gesture. Next tries the rare events first, each with its own
 * chance, then one roll splits the rest among menu choices, waits and mouse gestures. Gesture
 * takes its positions from Point, which remembers the last cell hit so that later points can land
 * near it. A seed repeats its events only while the same numbers are drawn in the same order, so
 * an added or moved draw changes what follows.
 */
#include "random_events.h"

#include <algorithm>
#include <sstream>

namespace model {

namespace {

using script::Action;
using script::Command;

Command Plain(Action what) {
    Command command;
    command.What = what;
    return command;
}

Command Menu(int entry) {  // N1 ... N6
    Command command = Plain(Action::Menu);
    // Script entries count from 0, so N6 is stored as 5; ApplyToModel adds the 1 back.
    command.Entry = entry - 1;
    return command;
}

Command Refuse(bool refusing) { return Plain(refusing ? Action::TimersFail : Action::TimersOk); }

script::MouseButton ToScript(Button button) {
    return button == Button::Left ? script::MouseButton::Left
           : button == Button::Right ? script::MouseButton::Right
                                     : script::MouseButton::Middle;
}

Command AtPoint(Action what, Button button, std::pair<int, int> at) {
    Command command = Plain(what);
    command.Button = ToScript(button);
    command.X = at.first;
    command.Y = at.second;
    return command;
}

Command Press(Button button, std::pair<int, int> at, bool double_click = false) {
    return AtPoint(double_click ? Action::DoubleClick : Action::Press, button, at);
}

Command Release(Button button, std::pair<int, int> at) { return AtPoint(Action::Release, button, at); }

// The far edges are outside: at a width of 677, x = 676 is in and 677 is out. The size is the
// model's current one, so it grows when the window is maximized.
bool InClientArea(std::pair<int, int> p, const Game& game) {
    return p.first >= 0 && p.second >= 0 && p.first < game.ClientWidth && p.second < game.ClientHeight;
}

}  // namespace

std::string Describe(const Event& event) {
    // Lines of a script: a gesture of several commands goes by its name first.
    std::string text = event.commands.size() > 1 ? event.name + ":" : "";
    // A gesture reads as its name, a colon and the commands parted by semicolons; a single command
    // stands alone.
    const char* separator = event.commands.size() > 1 ? " " : "";
    for (const Command& command : event.commands) {
        text += separator + script::Text(command);
        separator = "; ";
    }
    return text;
}

Event EventMaker::Next(const Game& game) {
    if (game.Maximized) {
        if (random_.Chance(mix_.restore_per_mille)) return {"restore", {Plain(Action::Restore)}};
    } else if (mix_.maximize_per_mille > 0 && random_.Chance(mix_.maximize_per_mille)) {
        return {"maximize", {Plain(Action::Maximize)}};
    }
    // The chance is tested for 0 before the draw, so a mix without exposes uses up no number here
    // and its seeds keep their events.
    if (mix_.expose_per_mille > 0 && random_.Chance(mix_.expose_per_mille)) return {"expose", {Plain(Action::Expose)}};
    // Refusals come now and then, and often while the first generation's restart is ahead.
    const bool first_restart_ahead = game.GameStarted == 1 && game.Timer.Running && game.Timer.Interval != 500;
    // Refusing is looked at first: once on, refusals end with a chance of 150 in 1000 each time
    // this line is reached, so they last about seven such events on average.
    if (random_.Chance(game.Refusing() ? 150 : first_restart_ahead ? 400 : 15)) {
        return {"timers", {Refuse(!game.Refusing())}};
    }
    // Entries 6 and 4 have small chances of their own and are left out of the weighted list below.
    if (random_.Chance(2) && !game.Maximized) return {"menu", {Menu(6)}};
    if (random_.Chance(game.PointsSet == 1 ? 8 : 30)) return {"menu", {Menu(4)}};
    const int roll = random_.Between(0, 99);
    if (roll < 20) {
        static const int kEntries[] = {1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 5};
        return {"menu", {Menu(random_.Pick(kEntries))}};
    }
    if (roll < 48) return {"wait", {Wait(game)}};
    return Gesture(game);
}

Command EventMaker::Wait(const Game& game) {
    Command s = Plain(Action::Wait);
    const int roll = random_.Between(0, 99);
    // With a tick due at 1500 and the clock at 1380, rolls 0 to 11 wait 120 ms and land on it, 12
    // to 21 wait 119 ms and stop just short. The -1 of a stopped timer fails both tests, and those
    // rolls become a wait of 0.
    const std::int64_t to_due = game.Timer.Running ? game.Timer.Due - game.Now : -1;
    if (roll < 12 && to_due >= 0) s.Milliseconds = to_due;
    else if (roll < 22 && to_due >= 1) s.Milliseconds = to_due - 1;
    else if (roll < 27) s.Milliseconds = 0;
    else if (roll < 60) s.Milliseconds = random_.Between(1, 120);
    else s.Milliseconds = random_.Between(0, 3000);
    return s;
}

std::pair<int, int> EventMaker::Point() {
    static const int kEdges[] = {15, 16, 514, 515, 654, 655};
    const int roll = random_.Between(0, 99);
    std::pair<int, int> p;
    if (roll < 30) {
        // A braced list is evaluated left to right, so x is drawn before y with any compiler;
        // function arguments would leave that order open.
        p = {random_.Between(16, 654), random_.Between(16, 514)};
    } else if (roll < 60) {  // near the last cell clicked, inside a cell
        // Grid lines lie at 15, 35, 55 and so on, so column 10 covers x from 216 to 234. Clamping
        // keeps the neighbour on the board.
        const int c = std::clamp(last_column_ + random_.Between(-2, 2), 0, kColumns - 1);
        const int r = std::clamp(last_row_ + random_.Between(-2, 2), 0, kRows - 1);
        p = {15 + 20 * c + random_.Between(1, 19), 15 + 20 * r + random_.Between(1, 19)};
    } else if (roll < 68) {  // a grid line
        if (random_.Chance(500)) p = {15 + 20 * random_.Between(0, 32), random_.Between(10, 520)};
        else p = {random_.Between(10, 660), 15 + 20 * random_.Between(0, 25)};
    } else if (roll < 78) {  // the board's edges
        const int which = random_.Between(0, 2);
        // One list serves both axes: 0 puts x on an edge value, 1 puts y there, 2 both.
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
    // Releases and inner grid lines count too: x = 35 gives (35 - 16) / 20 = 0, the cell left of
    // the line. Points off the board leave the remembered cell alone.
    if (p.first >= 16 && p.first <= 654 && p.second >= 16 && p.second <= 514) {
        last_column_ = (p.first - 16) / 20;
        last_row_ = (p.second - 16) / 20;
    }
    return p;
}

// A window system hands a press outside the client area to it only while another button is held.
std::pair<int, int> EventMaker::PressPoint(const Game& game) {
    // Each redraw uses up more numbers, so the same seed can give other events under a mix that
    // keeps presses inside.
    std::pair<int, int> p = Point();
    while (!mix_.presses_outside && !InClientArea(p, game)) p = Point();
    return p;
}

Event EventMaker::Gesture(const Game& game) {
    const int roll = random_.Between(0, 99);
    if (roll < 55) {
        const auto p = PressPoint(game);
        return {"click", {Press(Button::Left, p), Release(Button::Left, p)}};
    }
    // Only the first press is held to the client area; the release may land anywhere, as the
    // button is down by then.
    if (roll < 70) return {"drag", {Press(Button::Left, PressPoint(game)), Release(Button::Left, Point())}};
    if (roll < 80) {
        const auto p = PressPoint(game);
        return {"double click",
                {Press(Button::Left, p), Release(Button::Left, p), Press(Button::Left, p, true),
                 Release(Button::Left, p)}};
    }
    if (roll < 88) {
        const Button button = random_.Chance(700) ? Button::Right : Button::Middle;
        const auto p = PressPoint(game);
        const bool double_click = random_.Chance(200);
        return {"other button", {Press(button, p, double_click), Release(button, p)}};
    }
    if (roll < 94) {  // another button pressed and released while the left one is held
        return {"left held, right clicked",
                {Press(Button::Left, PressPoint(game)), Press(Button::Right, Point()),
                 Release(Button::Right, Point()), Release(Button::Left, Point())}};
    }
    // Held down while time passes.
    return {"held", {Press(Button::Left, PressPoint(game)), Wait(game), Release(Button::Left, Point())}};
}

}  // namespace model
