#pragma once

#include <QImage>

#include "platform/application.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_form.h"
#include "qt_driver.h"
#include "virtual_clock.h"
#include "window/Unit1.h"

// The one Qt backend of the test program, on Qt's offscreen platform.
QtBackend& TestBackend();

// A fresh game window with its Qt binding, on a virtual clock that starts with the window.
struct QtGameWindow {
    QtGameWindow();
    ~QtGameWindow();
    QtGameWindow(const QtGameWindow&) = delete;
    QtGameWindow& operator=(const QtGameWindow&) = delete;

    VirtualClock clock;
    TForm1* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application{TestBackend(), "/usr/games/life"};

    QtFormBinding& Window() const { return QtWindowOf(*form); }
    // Makes the window the active one, as the window system does when the user turns to it: its
    // focus widget then has the keyboard.
    void Activate() const;
    QtDriver Driver() const { return QtDriver(Window()); }
    const GameState& State() const { return form->GameControl().State; }
    // A click (press and release) at the centre of a cell, as the pointer gives it.
    void ClickCell(int column, int row) const;
};

// Presses and releases a key as the window system's keyboard does: to the focus widget. Fails the
// test where no widget has the keyboard.
void TapKey(int key);

// Pixel (x, y) of a screen image as 0xFFRRGGBB.
inline unsigned PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }
