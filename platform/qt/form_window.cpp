#include "platform/qt/form_window.h"

#include <cmath>
#include <optional>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include "platform/form.h"
#include "platform/placement.h"
#include "platform/qt/client_area.h"
#include "platform/qt/x11_connection.h"
#include "platform/qt/x11_hints.h"
#include "platform/qt/x11_window.h"

namespace {

// The largest width or height an X window can have: a resize step this large leaves a window
// manager no size to offer but the one the window has.
constexpr int kNoOtherSize = 32767;
// How long the window system is left to settle after a resize before the size is looked at.
constexpr int kSettleMs = 150;
// Take-backs in a row that find the size still not the designed one, before the window asks
// only now and then: a window manager that silently refuses the designed size is not asked
// again and again, yet the size comes back once whatever kept it away has stopped.
constexpr int kQuickTakeBacks = 20;
constexpr int kPatientMs = 2000;

}  // namespace

FormWindow::FormWindow(TForm& form, ClientArea* client) : form_(form), client_(client) {
    setCentralWidget(client_);
    keep_size_.setSingleShot(true);
    QObject::connect(&keep_size_, &QTimer::timeout, [this] { KeepDesignedSize(); });
}

QSize FormWindow::DesignedWindowSize() const {
    return designed_client_size_ + QSize(0, menuBar()->heightForWidth(designed_client_size_.width()));
}

void FormWindow::KeepBorderFixed() {
    // Unlike the old platform's single border, which the system simply offers no handles for,
    // a fixed border is asked of an X window manager in its own terms: the designed size as the
    // least size, and from there a resize step no window can take. Most window managers read
    // an equal least and largest size as "fixed", but then refuse to maximize the window too;
    // with a step they maximize it and ignore the step, and a drag finds no size to go to.
    // Elsewhere the size is only taken back (and Qt's offscreen platform takes no hints).
    if (!OnX11()) return;
    winId();  // the native window must exist to carry the hints
    const QSize designed = DesignedWindowSize();
    setBaseSize(designed);
    setMinimumSize(designed);
    UpdateResizeStep();
    SetFixedBorderHints(*this);
}

void FormWindow::UpdateResizeStep() {
    // Some window managers (icewm) keep to the step even when maximizing: while maximized or
    // full screen the window has no step, and it gets it back when it is restored.
    if (!OnX11()) return;
    const bool held = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QSize step = held ? QSize(0, 0) : QSize(kNoOtherSize, kNoOtherSize);
    if (sizeIncrement() == step) return;
    setSizeIncrement(step);
    // QWidget keeps the step to itself; its native window tells the window system.
    if (QWindow* handle = windowHandle()) handle->setSizeIncrement(step);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keep_size_.start(kSettleMs);
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    UpdateResizeStep();
    keep_size_.start(kSettleMs);
}

void FormWindow::KeepDesignedSize() {
    if (designed_client_size_.isEmpty()) return;
    // Another client may resize the window (no window manager keeps it from that), and Qt may
    // never report it: when the sizes it hears of in one go end where they started, the window
    // hears nothing. So the X server is asked how things stand, not Qt.
    const std::optional<ServerWindowState> server = QueryServerWindowState(*this);
    const bool held = server ? server->held_by_manager
                             : bool(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    const QSize size = server ? server->size : this->size();
    const QSize designed = DesignedWindowSize();
    if (held || size == designed) {
        take_backs_in_a_row_ = 0;
        return;
    }
    ResizeInPlace(*this, designed);
    // And look again: a request of another client may have come after this one, and Qt may
    // never tell.
    ++take_backs_in_a_row_;
    keep_size_.start(take_backs_in_a_row_ < kQuickTakeBacks ? kSettleMs : kPatientMs);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Close();
}

void FormWindow::ShowAt(QPoint designed_place) {
    designed_place_ = designed_place;
    KeepBorderFixed();
    SetIconName(*this, windowIconText());
    // The frame, asked of the window manager before the window shows, so that it shows at its
    // place at once; a window manager that does not say is heard once it has framed the window.
    constexpr int kFrameAnswerMs = 300;
    std::optional<QMargins> frame = RequestFrameExtents(*this, kFrameAnswerMs);
    if (frame) {
        // The window manager counts device pixels; rounded up, the frame is never taken smaller.
        const qreal scale = devicePixelRatioF();
        const auto logical = [scale](int pixels) { return static_cast<int>(std::ceil(pixels / scale)); };
        frame = QMargins(logical(frame->left()), logical(frame->top()), logical(frame->right()),
                         logical(frame->bottom()));
    }
    FitOnScreen(frame.value_or(QMargins()));
    show();
    if (!frame) windowHandle()->installEventFilter(&frame_watch_);
}

// Unlike the old platform, which placed the window as designed even off the screen's edge, the
// window moves the least distance that keeps it, frame and all, in the screen's work area: on
// 1366 x 768 the label and the board's last rows would be below the edge. Where it fits, it
// stands as designed.
void FormWindow::FitOnScreen(const QMargins& frame) {
    // Only X11 lets the program place its window: a Wayland compositor chooses the place, and
    // the offscreen platform of the tests and tools has no screen that a user sees.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const QScreen* const shown_on = screen();
    if (shown_on == nullptr) return;
    const QRect area = shown_on->availableGeometry();
    const QSize outer = size().grownBy(frame);
    const PixelRect placed = PlaceInWorkArea({designed_place_.x(), designed_place_.y(), designed_place_.x() + outer.width(),
                                              designed_place_.y() + outer.height()},
                                             {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    const QPoint place(placed.Left, placed.Top);
    if (place == designed_place_ && !isVisible()) return;  // as designed
    if (isVisible()) {
        if (place != frameGeometry().topLeft()) move(place);
    } else {
        // Not shown yet, the window's own corner is placed, where the frame will not move it.
        setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size()));
    }
}

bool FormWindow::FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize) return false;
    const QMargins frame = window_.windowHandle()->frameMargins();
    if (frame.isNull()) return false;  // not framed yet, or never: no window manager
    watched->removeEventFilter(this);
    window_.FitOnScreen(frame);
    return false;
}

