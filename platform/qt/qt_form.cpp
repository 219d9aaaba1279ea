#include "platform/qt/qt_form.h"

#include <cmath>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QWindow>

#include "platform/application.h"
#include "platform/label.h"
#include "platform/menu.h"
#include "platform/placement.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/x11_connection.h"
#include "platform/qt/x11_hints.h"
#include "platform/qt/x11_pointer.h"
#include "platform/qt/x11_window.h"

namespace {

QColor ToQColor(TColor color) { return QColor::fromRgb(PixelFromColor(color)); }

std::optional<TMouseButton> ToButton(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return TMouseButton::Left;
        case Qt::RightButton: return TMouseButton::Right;
        case Qt::MiddleButton: return TMouseButton::Middle;
        default: return std::nullopt;
    }
}

// The system's menu font: Arial's metrics at 8 points, made smaller only if the entries would
// not all fit in the window's width.
QFont MenuFont(const QMenuBar& bar, int width) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    for (int pixels = 11; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int right = 0;
        for (const QAction* action : bar.actions()) {
            right += metrics.horizontalAdvance(action->text()) + 14;  // entry margins and spacing
        }
        if (right <= width) break;
    }
    return font;
}

// The application's style for the menu bar, but for two things: Qt's own Alt navigation is off
// (MenuBarNavigation does it), and while the bar is navigated from the keyboard the entry it is
// on is drawn highlighted, as an entry whose menu is open, and no other (the pointer's does not
// count then). Qt would draw no highlight at all for an entry without a menu.
class MenuBarStyle final : public QProxyStyle {
public:
    MenuBarStyle(const QMenuBar& bar, const MenuBarNavigation& navigation) : bar_(bar), navigation_(navigation) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || item == nullptr || navigation_.Selected() == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem drawn = *item;
        if (item->rect == bar_.actionGeometry(navigation_.Selected())) {
            drawn.state |= State_Selected | State_Sunken;
        } else {
            drawn.state &= ~(State_Selected | State_Sunken);
        }
        QProxyStyle::drawControl(element, &drawn, painter, widget);
    }

private:
    const QMenuBar& bar_;
    const MenuBarNavigation& navigation_;
};

}  // namespace

MenuBarNavigation::MenuBarNavigation(QMenuBar& bar, QWidget& window, QWidget& client)
    : QObject(&bar), bar_(bar) {
    for (QWidget* watched : {&window, static_cast<QWidget*>(&bar), &client}) watched->installEventFilter(this);
}

bool MenuBarNavigation::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            return KeyPressed(key->key(), key->modifiers());
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() != Qt::Key_Alt || key->isAutoRepeat() || !alt_alone_) return false;
            alt_alone_ = false;
            selected_ != nullptr ? Leave() : Start();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::WindowDeactivate:
        case QEvent::FocusOut:
            alt_alone_ = false;
            if (selected_ != nullptr) Leave();
            return false;  // the click itself goes where it was going
        default:
            return false;
    }
}

bool MenuBarNavigation::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Alt) {
        // Alone: with no other modifier held (whether Qt counts Alt itself varies with where the
        // event came from).
        alt_alone_ = !(modifiers & ~(Qt::AltModifier | Qt::KeypadModifier));
        return false;
    }
    alt_alone_ = false;
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        selected_ != nullptr ? Leave() : Start();
        return true;
    }
    if (selected_ == nullptr) return false;
    switch (key) {
        case Qt::Key_Left: Move(-1); break;
        case Qt::Key_Right: Move(+1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: Choose(); break;
        case Qt::Key_Escape: Leave(); break;
        default: break;  // other keys do nothing while the bar is being navigated
    }
    return true;
}

void MenuBarNavigation::Start() {
    if (bar_.actions().isEmpty()) return;
    selected_ = bar_.actions().first();
    bar_.update();
}

void MenuBarNavigation::Leave() {
    selected_ = nullptr;
    bar_.update();
}

void MenuBarNavigation::Move(int step) {
    const QList<QAction*> actions = bar_.actions();
    const qsizetype count = actions.size();
    selected_ = actions[((actions.indexOf(selected_) + step) % count + count) % count];
    bar_.update();
}

void MenuBarNavigation::Choose() {
    QAction* const chosen = selected_;
    Leave();
    chosen->trigger();
}

ClientArea::ClientArea(QtBackend& backend, TForm& form) : backend_(backend), form_(form) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted from the surface
    setAutoFillBackground(false);
    setMouseTracking(false);
}

void ClientArea::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const Surface& surface = form_.ClientSurface();
    const QRegion& region = event->region();
    if (surface.Width() > 0 && surface.Height() > 0) {
        const QImage image(reinterpret_cast<const uchar*>(surface.Pixels().data()), surface.Width(),
                           surface.Height(), surface.Width() * 4, QImage::Format_RGB32);
        // A plain copy, in bands: Qt hands a taller copy to its thread pool, and waking it costs
        // more than the copy. On a screen of higher density the painter scales the logical
        // pixels by the screen's scale, nearest neighbour (no smoothing): at 2 each pixel of the
        // board is an exact 2 x 2 square, at 1.25 or 1.5 edges stay sharp, some pixels a device
        // pixel wider than others.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        constexpr int kBand = 64;
        for (const QRect& part : region) {
            for (int top = part.top(); top <= part.bottom(); top += kBand) {
                const QRect band(part.left(), top, part.width(), std::min(kBand, part.bottom() + 1 - top));
                painter.drawImage(band.topLeft(), image, band);
            }
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Beyond the surface, while a resize is on its way to the form.
    const QRegion outside = region - QRegion(0, 0, surface.Width(), surface.Height());
    for (const QRect& rect : outside) painter.fillRect(rect, ToQColor(form_.Color));

    for (const TLabel* label : form_.Labels()) {
        const QRect box(label->Left(), label->Top(), label->Width(), label->Height());
        if (!region.intersects(box)) continue;
        painter.fillRect(box, ToQColor(form_.Color));
        painter.setClipRect(box);  // a label paints only within its own bounds
        const QtBackend::CachedFont& font = backend_.FontFor(label->Font());
        painter.setFont(font.Font);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPoint(label->Left(), label->Top() + font.Metrics.ascent()),
                         QString::fromStdString(label->Caption()));
        painter.setClipping(false);
    }
}

TPoint ClientArea::ClientPixel(const QMouseEvent& event) const {
    // The pixel the window shows under the pointer. At a scale other than 1 the painter shows at
    // each device pixel the window's logical pixel under that device pixel's centre (of two, the
    // one before: Qt's nearest neighbour), and Qt's logical positions are rounded, so the device
    // pixel is taken from the X server's event.
    if (const auto device = backend_.ButtonPositions().DevicePixel(event, *window())) {
        const qreal scale = devicePixelRatioF();
        const QPoint offset = mapTo(window(), QPoint(0, 0));
        const auto shown = [scale](int pixel) { return static_cast<int>(std::ceil((pixel + 0.5) / scale)) - 1; };
        return {shown(device->x()) - offset.x(), shown(device->y()) - offset.y()};
    }
    const QPointF point = event.position();
    return {static_cast<int>(std::floor(point.x())), static_cast<int>(std::floor(point.y()))};
}

void ClientArea::resizeEvent(QResizeEvent*) { form_.ClientResized(width(), height()); }

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) {
        form_.MouseDown(*button, ClientPixel(*event), false);
    }
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) {
        form_.MouseDown(*button, ClientPixel(*event), true);
    }
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) {
        form_.MouseUp(*button, ClientPixel(*event));
    }
}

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

FormWindow::FormWindow(QtBackend& backend, TForm& form) : form_(form), client_(new ClientArea(backend, form)) {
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

QtFormBinding::QtFormBinding(QtBackend& backend, TForm& form)
    : backend_(backend), form_(form), window_(std::make_unique<FormWindow>(backend, form)), frame_watch_(*this) {
    FormWindow& window = *window_;
    window.setWindowTitle(QString::fromStdString(form.Caption));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    BuildMenuBar();
    // The client area keeps the designed size; the window grows by the menu bar above it.
    Client().resize(form.ClientWidth(), form.ClientHeight());
    window.resize(form.ClientWidth(), form.ClientHeight() + MenuBar().heightForWidth(form.ClientWidth()));
    window.move(form.Left, form.Top);
    // The taskbar shows the application's title, while the title bar shows the form's caption.
    if (Application != nullptr) window.setWindowIconText(QString::fromStdString(Application->Title()));
    window.SetDesignedClientSize(QSize(form.ClientWidth(), form.ClientHeight()));
}

QtFormBinding::~QtFormBinding() { backend_.Forget(*this); }

QMenuBar& QtFormBinding::MenuBar() const { return *window_->menuBar(); }

void QtFormBinding::BuildMenuBar() {
    QMenuBar& bar = MenuBar();
    bar.setNativeMenuBar(false);  // in the window, not in a global bar
    auto* navigation = new MenuBarNavigation(bar, *window_, Client());  // owned by the bar
    auto* style = new MenuBarStyle(bar, *navigation);
    style->setParent(navigation);  // a widget does not own its style; it goes with what it asks
    bar.setStyle(style);
    if (form_.Menu == nullptr) return;
    for (TMenuItem* item : form_.Menu->Items()) {
        QString text = QString::fromStdString(item->Caption);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));  // no accelerators
        QAction* action = bar.addAction(text);
        QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
    }
    bar.setFont(MenuFont(bar, form_.ClientWidth()));
}

void QtFormBinding::Show() {
    window_->KeepBorderFixed();
    SetIconName(*window_, window_->windowIconText());
    // The frame, asked of the window manager before the window shows, so that it shows at its
    // place at once; a window manager that does not say is heard once it has framed the window.
    constexpr int kFrameAnswerMs = 300;
    std::optional<QMargins> frame = RequestFrameExtents(*window_, kFrameAnswerMs);
    if (frame) {
        // The window manager counts device pixels; rounded up, the frame is never taken smaller.
        const qreal scale = window_->devicePixelRatioF();
        const auto logical = [scale](int pixels) { return static_cast<int>(std::ceil(pixels / scale)); };
        frame = QMargins(logical(frame->left()), logical(frame->top()), logical(frame->right()),
                         logical(frame->bottom()));
    }
    FitOnScreen(frame.value_or(QMargins()));
    window_->show();
    if (!frame) window_->windowHandle()->installEventFilter(&frame_watch_);
}

// Unlike the old platform, which placed the window as designed even off the screen's edge, the
// window moves the least distance that keeps it, frame and all, in the screen's work area: on
// 1366 x 768 the label and the board's last rows would be below the edge. Where it fits, it
// stands as designed.
void QtFormBinding::FitOnScreen(const QMargins& frame) {
    // Only X11 lets the program place its window: a Wayland compositor chooses the place, and
    // the offscreen platform of the tests and tools has no screen that a user sees.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const QScreen* screen = window_->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window_->size().grownBy(frame);
    const PixelRect placed = PlaceInWorkArea({form_.Left, form_.Top, form_.Left + outer.width(),
                                              form_.Top + outer.height()},
                                             {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    const QPoint place(placed.Left, placed.Top);
    if (place == QPoint(form_.Left, form_.Top) && !window_->isVisible()) return;  // as designed
    if (window_->isVisible()) {
        if (place != window_->frameGeometry().topLeft()) window_->move(place);
    } else {
        // Not shown yet, the window's own corner is placed, where the frame will not move it.
        window_->setGeometry(QRect(place + QPoint(frame.left(), frame.top()), window_->size()));
    }
}

bool QtFormBinding::FrameWatch::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Expose && type != QEvent::Move && type != QEvent::Resize) return false;
    const QMargins frame = binding_.window_->windowHandle()->frameMargins();
    if (frame.isNull()) return false;  // not framed yet, or never: no window manager
    watched->removeEventFilter(this);
    binding_.FitOnScreen(frame);
    return false;
}

void QtFormBinding::Invalidate(const PixelRect& area) {
    Client().update(QRect(area.Left, area.Top, area.Width(), area.Height()));
}

void QtFormBinding::Drawn() {
    // Right after the event that drew: one update for all it drew.
    QMetaObject::invokeMethod(&Client(), [this] { ShowDrawnArea(); }, Qt::QueuedConnection);
}

void QtFormBinding::ShowDrawnArea() {
    // The changed tiles come as runs, row by row. Each rectangle Qt is given costs it a copy and a
    // put of its own, so runs a short gap apart are joined, and rows alike are joined into one
    // taller band: a busy board becomes a few dozen rectangles, a blinker stays a few tiles.
    // A drawing that changed nothing asks for no paint at all.
    constexpr int kJoinedGap = 2 * Surface::kTile;
    constexpr std::size_t kMostRects = 32;
    const std::vector<PixelRect> drawn = form_.TakeDrawnTiles();
    if (drawn.empty()) return;
    std::vector<QRect> rects;
    std::size_t row_start = 0;      // the first rectangle of the row being built
    std::size_t previous_start = 0;  // and of the row before it
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const PixelRect& run = drawn[i];
        if (rects.empty() || run.Top != rects.back().top()) {
            previous_start = row_start;
            row_start = rects.size();
        } else if (run.Left - (rects.back().right() + 1) <= kJoinedGap) {
            rects.back().setRight(run.Right - 1);
            continue;
        }
        rects.emplace_back(run.Left, run.Top, run.Width(), run.Height());
        // A finished row the same as the one above it, right below it, joins that one.
        const bool row_ends = i + 1 == drawn.size() || drawn[i + 1].Top != run.Top;
        if (!row_ends || previous_start == row_start) continue;
        const std::size_t count = rects.size() - row_start;
        if (row_start - previous_start != count || rects[previous_start].bottom() + 1 != run.Top) continue;
        bool alike = true;
        for (std::size_t k = 0; k < count && alike; ++k) {
            alike = rects[previous_start + k].left() == rects[row_start + k].left() &&
                    rects[previous_start + k].right() == rects[row_start + k].right();
        }
        if (!alike) continue;
        for (std::size_t k = 0; k < count; ++k) rects[previous_start + k].setBottom(run.Bottom - 1);
        rects.resize(row_start);
        row_start = previous_start;
    }
    // Where most of the box around them changed, the box alone costs less than its parts.
    QRect box;
    long long area = 0;
    for (const QRect& rect : rects) {
        box |= rect;
        area += static_cast<long long>(rect.width()) * rect.height();
    }
    if (rects.size() > kMostRects || 2 * area > static_cast<long long>(box.width()) * box.height()) {
        Client().update(box);
        return;
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    Client().update(region);
}
