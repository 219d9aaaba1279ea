/*
 * Builds the game's window and connects it to the Game object it owns. The constructor places the
 * labels, fills the menu bar and hooks up the mouse, keyboard, timer and menu callbacks. Each
 * callback ends in a call on game_, which in turn is given the form, the timer and the number
 * label to work with.
 */
#include "window/Unit1.h"

#include "platform/application.h"
#include "platform/translation.h"

// Null until main has passed it to Application->CreateForm; main dereferences it straight after
// that call.
TForm1* Form1 = nullptr;

namespace {
const TFont kCaptionFont{"Times New Roman", -20, true};
const TFont kNumberFont{"Times New Roman", -20, false};
}  // namespace

// Members are built in the order the header declares them, not the order listed here. game_ is
// declared last, so Timer1 and Labelpok already exist when it receives them.
TForm1::TForm1(TApplication& application)
    : TForm(application),
      Label1(*this, 224, 520, kCaptionFont, "Поколение:"),
      Labelpok(*this, 320, 520, kNumberFont),
      Timer1(application.Platform().Timers()),
      N1("    Начать игру       "),
      N2("    Пауза    "),
      N3("    Продолжить жизнь    "),
      N4("    Задать точки    "),
      N5("    Настройка    "),
      N6("    Выход из игры        "),
      game_(application, *this, Timer1, Labelpok) {
    Left = 378;
    Top = 247;
    // The labels sit at 520, so a height of 545 leaves them a strip of 25; a smaller height means
    // moving them too.
    SetClientSize(677, 545);
    Caption = "Form1";
    // For a screen reader, in the player's language; the captions on the screen stay as they are.
    AccessibleName = Translate("TForm1", "Life");
    AccessibleDescription = Translate("TForm1",
                                      "Conway's Game of Life on a board of 32 columns and 25 rows whose opposite "
                                      "edges are joined; the menu bar lays out a board and starts the game. On "
                                      "the board the arrows move, Space toggles a cell, G says the state and the "
                                      "generation, R the row, N goes to the next live cell.");
    Label1.AccessibleName = Translate("TForm1", "Generation:");
    N1.AccessibleName = Translate("TForm1", "Start game");
    N2.AccessibleName = Translate("TForm1", "Pause");
    N3.AccessibleName = Translate("TForm1", "Continue life");
    N4.AccessibleName = Translate("TForm1", "Set points");
    N5.AccessibleName = Translate("TForm1", "Settings");
    N6.AccessibleName = Translate("TForm1", "Exit game");
    Color = clSkyBlue;
    Font = TFont{"MS Sans Serif", -11, false};
    // The order of this list is the order in which the items join the menu.
    for (TMenuItem* item : {&N1, &N2, &N3, &N4, &N5, &N6}) MainMenu1.Add(*item);
    Menu = &MainMenu1;
    // The callbacks capture this, so they are valid only while the form lives at the same address.
    OnClick = [this](TPoint client) { FormClick(client); };
    OnKeyDown = [this](int key, bool shift) { FormKeyDown(key, shift); };
    OnKeyboardEnter = [this] { game_.FormKeyboardEnter(); };
    // Points into this object: game_ is destroyed before the TForm base, whose destructor must not
    // follow Grid.
    Grid = &game_;
    // The phrase is asked of game_ on each call rather than stored, so it can't go stale.
    AccessibleStatus = [this] { return game_.StatusPhrase(); };
    Timer1.SetOnTimer([this] { Timer1Timer(); });
    N6.OnClick = [this] { N6Click(); };
    N1.OnClick = [this] { N1Click(); };
    N4.OnClick = [this] { N4Click(); };
    N3.OnClick = [this] { N3Click(); };
    N2.OnClick = [this] { N2Click(); };
}

// The handlers from here on pass their arguments through unchecked; whether an input counts at
// that moment is left to Game.
void TForm1::FormClick(TPoint client) { game_.FormClick(client); }
void TForm1::FormKeyDown(int Key, bool Shift) { game_.FormKeyDown(Key, Shift); }
void TForm1::Timer1Timer() { game_.Timer1Timer(); }
void TForm1::N6Click() { game_.N6Click(); }
void TForm1::N1Click() { game_.N1Click(); }
void TForm1::N4Click() { game_.N4Click(); }
void TForm1::N3Click() { game_.N3Click(); }
void TForm1::N2Click() { game_.N2Click(); }
