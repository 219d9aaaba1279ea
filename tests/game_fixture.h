#pragma once

#include <ostream>

#include "formats.h"
#include "headless_backend.h"
#include "platform/application.h"
#include "window/Unit1.h"

// A fresh game window on the stand-in window system, its clock at 0 when the window is created.
struct GameWindow {
    enum class Timers { Given, Refused };  // whether the window system gives timers as it is created
    explicit GameWindow(Timers at_creation = Timers::Given);
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    HeadlessBackend backend;
    TForm1* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application{backend, "/usr/games/life"};

    VirtualClock& Clock() { return backend.Clock(); }
    Game& GameControl() { return form->GameControl(); }
    const GameState& State() { return form->GameControl().State; }
    // Chooses menu entry N1 ... N6 as the user does.
    void Choose(int entry);
};

// An error box as a failed check shows it.
inline void PrintTo(const HeadlessBackend::ErrorBox& box, std::ostream* out) {
    *out << "{title \"" << box.Title << "\", text \"" << box.Text << "\"}";
}

// The board as rows of 'O' and '.', row 0 first.
using formats::BoardText;
