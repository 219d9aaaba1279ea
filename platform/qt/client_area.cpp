#include "platform/qt/client_area.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/form.h"
#include "platform/label.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/x11/pointer.h"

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

// The keys of G, R and N on a US keyboard, as the window system numbers them (X's evdev keycodes,
// which Wayland's keyboards share): a layout without Latin letters gives other letters there.
constexpr quint32 kScanCodeG = 42;
constexpr quint32 kScanCodeR = 27;
constexpr quint32 kScanCodeN = 57;

bool IsLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The form's virtual-key code of a key it hears of; 0 for the others. A letter by its key in
// a Latin layout, else by its place.
int ToVirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    if (!IsLatinLetter(key) && key > 0x7f) {
        if (event.nativeScanCode() == kScanCodeG) return VK_G;
        if (event.nativeScanCode() == kScanCodeR) return VK_R;
        if (event.nativeScanCode() == kScanCodeN) return VK_N;
    }
    switch (key) {
        case Qt::Key_G: return VK_G;
        case Qt::Key_R: return VK_R;
        case Qt::Key_N: return VK_N;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Escape: return VK_ESCAPE;
        default: return 0;
    }
}

// The keyboard's outline: 2 pixels of a red dark enough to stand out on white (5.9:1) and light
// enough to show on a black disc (3.6:1).
constexpr int kFocusOutlineWidth = 2;
const QColor kFocusOutlineColor = QColor::fromRgb(204, 0, 0);

}  // namespace

ClientArea::ClientArea(TForm& form, QtFonts& fonts, const X11ButtonPositions& button_positions)
    : form_(form), fonts_(fonts), button_positions_(button_positions) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted from the surface
    setAutoFillBackground(false);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);  // the board is played from the keyboard too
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
        const QtFonts::Entry& font = fonts_.For(label->Font());
        painter.setFont(font.Font);
        // Black, as the form's colour is fixed: a desktop's dark scheme would write light text on
        // the sky blue.
        painter.setPen(ToQColor(clBlack));
        painter.drawText(QPoint(label->Left(), label->Top() + font.Metrics.ascent()),
                         QString::fromStdString(label->Caption()));
        painter.setClipping(false);
    }
    if (const std::optional<PixelRect>& outline = form_.FocusOutline()) {
        const QRect box(outline->Left, outline->Top, outline->Width(), outline->Height());
        const int w = kFocusOutlineWidth;
        for (const QRect& side : {QRect(box.left(), box.top(), box.width(), w), QRect(box.left(), box.bottom() - w + 1, box.width(), w),
                                  QRect(box.left(), box.top(), w, box.height()), QRect(box.right() - w + 1, box.top(), w, box.height())}) {
            painter.fillRect(side, kFocusOutlineColor);
        }
    }
}

TPoint ClientArea::ClientPixel(const QMouseEvent& event) const {
    // The pixel the window shows under the pointer. At a scale other than 1 the painter shows at
    // each device pixel the window's logical pixel under that device pixel's centre (of two, the
    // one before: Qt's nearest neighbour), and Qt's logical positions are rounded, so the device
    // pixel is taken from the X server's event.
    if (const auto device = button_positions_.DevicePixel(event, *window())) {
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


void ClientArea::keyPressEvent(QKeyEvent* event) {
    const int key = ToVirtualKey(*event);
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Shift only with N (Shift+N: the live cell before).
    const bool shift = key == VK_N && (modifiers & Qt::ShiftModifier);
    if (shift) modifiers &= ~Qt::ShiftModifier;
    if (key == 0 || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key toggles its cell once, as a check box does; the arrows and the rest repeat.
    if (event->isAutoRepeat() && (key == VK_SPACE || key == VK_RETURN)) return;
    form_.KeyDown(key, shift);
}

void ClientArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) form_.KeyboardEnter();
}
