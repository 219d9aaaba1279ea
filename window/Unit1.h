#pragma once

#include "control/game.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/menu.h"
#include "platform/timer.h"

// The game's window: the board's client area, the generation labels, the timer and the menu bar.
class TForm1 : public TForm {
public:
    explicit TForm1(TApplication& application);

    TLabel Label1;
    TLabel Labelpok;
    TTimer Timer1;
    TMainMenu MainMenu1;
    TMenuItem N1;
    TMenuItem N2;
    TMenuItem N3;
    TMenuItem N4;
    TMenuItem N5;
    TMenuItem N6;

    void FormClick(TPoint client);
    void FormKeyDown(int Key, bool Shift);
    void Timer1Timer();
    void N6Click();
    void N1Click();
    void N4Click();
    void N3Click();
    void N2Click();

    Game& GameControl() { return game_; }
    const Game& GameControl() const { return game_; }

private:
    Game game_;
};

extern TForm1* Form1;
