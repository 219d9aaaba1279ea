#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QSize>

#include "platform/qt/x11/arrival_repaint.h"

class ClientArea;
class TForm;

// The form's top-level window: title bar, its own menu bar, the client area. Its border is
// fixed: the window system is told the one size it has, in the terms each window manager and
// compositor honours, and it maximizes and restores where the window manager can do that while
// holding the size otherwise.
class FormWindow final : public QMainWindow {
public:
    // Takes the client area as its central widget, and owns it.
    FormWindow(TForm& form, ClientArea* client);
    ClientArea& Client() const { return *client_; }
    // The client size the window has whenever it is neither maximized nor full screen.
    void SetDesignedClientSize(QSize size) { designed_client_size_ = size; }
    // Shows the window for the first time, with its frame at the designed place where the whole
    // window fits on the screen.
    void ShowAt(QPoint designed_place);
    // Whether the window has been left once since it was first active: its description, said as
    // it first took the keyboard, is not said again (WindowAccessible).
    bool Described() const { return described_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Hears of the frame the window manager gave the window, once it has framed it.
    class FrameWatch final : public QObject {
    public:
        explicit FrameWatch(FormWindow& window) : window_(window) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        FormWindow& window_;
    };

    // Tells the window system that the border is fixed; before the window is first shown.
    void KeepBorderFixed();
    QSize DesignedWindowSize() const;
    // Places the window, whose frame has these margins, in the screen's work area.
    void FitOnScreen(const QMargins& frame);

    TForm& form_;
    ClientArea* client_;  // owned by the window
    QSize designed_client_size_;
    QPoint designed_place_;
    bool was_active_ = false;
    bool described_ = false;
    FrameWatch frame_watch_{*this};
    ArrivalRepaint arrival_repaint_{MutterMayLoseFrames};
};
