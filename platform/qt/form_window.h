#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QTimer>

class ClientArea;
class TForm;

// The form's top-level window: title bar, its own menu bar, the client area. Its border is
// fixed: it maximizes and restores, but a size given to it otherwise is taken back.
class FormWindow final : public QMainWindow {
public:
    // Takes the client area as its central widget, and owns it.
    FormWindow(TForm& form, ClientArea* client);
    ClientArea& Client() const { return *client_; }
    // The client size the window keeps whenever it is neither maximized nor full screen.
    void SetDesignedClientSize(QSize size) { designed_client_size_ = size; }
    // Shows the window for the first time, with its frame at the designed place where the whole
    // window fits on the screen.
    void ShowAt(QPoint designed_place);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Hears of the frame the window manager gave the window, where it did not say beforehand.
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
    void UpdateResizeStep();
    void KeepDesignedSize();
    // Places the window, whose frame has these margins, in the screen's work area.
    void FitOnScreen(const QMargins& frame);

    TForm& form_;
    ClientArea* client_;  // owned by the window
    QSize designed_client_size_;
    QPoint designed_place_;
    QTimer keep_size_;
    int take_backs_in_a_row_ = 0;
    FrameWatch frame_watch_{*this};
};
