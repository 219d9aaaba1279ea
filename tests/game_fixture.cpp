/*
 * Builds a game window whose creation can be made to find no timer, then lets tests click its menu
 * entries by number.
 */
#include "game_fixture.h"

#include <stdexcept>

GameWindow::GameWindow(Timers at_creation) {
    Clock().SetRefusing(at_creation == Timers::Refused);
    application.CreateForm(form);
    Clock().SetRefusing(false);
}

void GameWindow::Choose(int entry) {
    TMenuItem* const items[] = {&form->N1, &form->N2, &form->N3, &form->N4, &form->N5, &form->N6};
    if (entry < 1 || entry > 6) throw std::out_of_range("menu entry");
    items[entry - 1]->Click();
}
