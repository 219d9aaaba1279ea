#pragma once

#include <memory>

#include <QMainWindow>
#include <QMargins>
#include <QTimer>
#include <QWidget>

#include "platform/backend.h"
#include "platform/form.h"

class QAction;
class QMenuBar;
class QtBackend;

// Keyboard navigation of the menu bar, as the program's users know it: F10, or Alt pressed and
// released by itself, starts it with the first entry highlighted; Left and Right move the
// highlight along the bar, round from one end to the other; Return or Space chooses the entry,
// and Escape, F10 or Alt again leave without choosing, as do a click and the window losing focus.
// The captions have no accelerators, so no letter keys. Qt's own Alt navigation is turned off
// (it does not show the entry it is on, and knows no F10); this one takes its place.
class MenuBarNavigation final : public QObject {
public:
    // Watches the window's keys and the clicks on the window, its bar and its client area.
    MenuBarNavigation(QMenuBar& bar, QWidget& window, QWidget& client);
    // The entry highlighted by the navigation; none while it is not on.
    QAction* Selected() const { return selected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void Start();
    void Leave();
    void Move(int step);
    void Choose();

    QMenuBar& bar_;
    QAction* selected_ = nullptr;  // one of the bar's own; not while the navigation is off
    bool alt_alone_ = false;  // Alt is down, and nothing else has happened since it went down
};

// The client area: shows the form's surface, then its labels on the form's colour,
// and passes the mouse buttons on to the form.
class ClientArea final : public QWidget {
public:
    ClientArea(QtBackend& backend, TForm& form);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where a button event happened, in the form's logical client pixels.
    TPoint ClientPixel(const QMouseEvent& event) const;

    QtBackend& backend_;
    TForm& form_;
};

// The form's top-level window: title bar, its own menu bar, the client area. Its border is
// fixed: it maximizes and restores, but a size given to it otherwise is taken back.
class FormWindow final : public QMainWindow {
public:
    FormWindow(QtBackend& backend, TForm& form);
    ClientArea& Client() const { return *client_; }
    // The client size the window keeps whenever it is neither maximized nor full screen.
    void SetDesignedClientSize(QSize size) { designed_client_size_ = size; }
    // Tells the window system that the border is fixed; before the window is first shown.
    void KeepBorderFixed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize DesignedWindowSize() const;
    void UpdateResizeStep();
    void KeepDesignedSize();

    TForm& form_;
    ClientArea* client_;  // owned by the window
    QSize designed_client_size_;
    QTimer keep_size_;
    int take_backs_in_a_row_ = 0;
};

class QtFormBinding final : public FormBinding {
public:
    QtFormBinding(QtBackend& backend, TForm& form);
    ~QtFormBinding() override;

    void Show() override;
    void Invalidate(const PixelRect& area) override;
    void Drawn() override;

    TForm& Form() const { return form_; }
    FormWindow& Window() const { return *window_; }
    ClientArea& Client() const { return window_->Client(); }
    QMenuBar& MenuBar() const;

private:
    // Hears of the frame the window manager gave the window, where it did not say beforehand.
    class FrameWatch final : public QObject {
    public:
        explicit FrameWatch(QtFormBinding& binding) : binding_(binding) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        QtFormBinding& binding_;
    };

    void BuildMenuBar();
    // Places the window, whose frame has these margins, in the screen's work area.
    void FitOnScreen(const QMargins& frame);
    void ShowDrawnArea();

    QtBackend& backend_;
    TForm& form_;
    std::unique_ptr<FormWindow> window_;
    FrameWatch frame_watch_;
};
