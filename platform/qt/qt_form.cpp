#include "platform/qt/qt_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/label.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/x11_hints.h"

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

TPoint ToPoint(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    return {point.x(), point.y()};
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

}  // namespace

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
        // more than the copy.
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

void ClientArea::resizeEvent(QResizeEvent*) { form_.ClientResized(width(), height()); }

void ClientArea::mousePressEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) form_.MouseDown(*button, ToPoint(*event), false);
}

void ClientArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) form_.MouseDown(*button, ToPoint(*event), true);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto button = ToButton(event->button())) form_.MouseUp(*button, ToPoint(*event));
}

FormWindow::FormWindow(QtBackend& backend, TForm& form) : form_(form), client_(new ClientArea(backend, form)) {
    setCentralWidget(client_);
    // Window managers that let a window maximize also let it be resized by its frame; the size
    // is taken back once the window system has settled, so that maximizing is never undone.
    keep_size_.setSingleShot(true);
    keep_size_.setInterval(150);
    QObject::connect(&keep_size_, &QTimer::timeout, [this] { KeepDesignedSize(); });
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keep_size_.start();
}

void FormWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) keep_size_.start();
}

void FormWindow::KeepDesignedSize() {
    if (designed_client_size_.isEmpty()) return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
    if (client_->size() == designed_client_size_) return;
    const QSize target = size() + designed_client_size_ - client_->size();
    ResizeInPlace(*this, target.width(), target.height());
}

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    form_.Close();
}

QtFormBinding::QtFormBinding(QtBackend& backend, TForm& form)
    : backend_(backend), form_(form), window_(std::make_unique<FormWindow>(backend, form)) {
    FormWindow& window = *window_;
    window.setWindowTitle(QString::fromStdString(form.Caption));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    BuildMenuBar();
    // The client area keeps the designed size; the window grows by the menu bar above it.
    Client().resize(form.ClientWidth(), form.ClientHeight());
    window.resize(form.ClientWidth(), form.ClientHeight() + MenuBar().heightForWidth(form.ClientWidth()));
    window.move(form.Left, form.Top);
    window.SetDesignedClientSize(QSize(form.ClientWidth(), form.ClientHeight()));
}

QtFormBinding::~QtFormBinding() { backend_.Forget(*this); }

QMenuBar& QtFormBinding::MenuBar() const { return *window_->menuBar(); }

void QtFormBinding::BuildMenuBar() {
    QMenuBar& bar = MenuBar();
    bar.setNativeMenuBar(false);  // in the window, not in a global bar
    if (form_.Menu == nullptr) return;
    for (TMenuItem* item : form_.Menu->Items()) {
        QString text = QString::fromStdString(item->Caption);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));  // no accelerators
        QAction* action = bar.addAction(text);
        QObject::connect(action, &QAction::triggered, [item] { item->Click(); });
    }
    bar.setFont(MenuFont(bar, form_.ClientWidth()));
}

void QtFormBinding::KeepBorderFixed() {
    window_->winId();  // the native window must exist to carry the hints
    SetFixedBorderHints(*window_);
}

void QtFormBinding::Show() {
    KeepBorderFixed();
    window_->show();
}

void QtFormBinding::Invalidate(const PixelRect& area) {
    Client().update(QRect(area.Left, area.Top, area.Width(), area.Height()));
}

void QtFormBinding::Drawn() {
    // Right after the event that drew: one update for all it drew.
    QMetaObject::invokeMethod(&Client(), [this] { ShowDrawnArea(); }, Qt::QueuedConnection);
}

void QtFormBinding::ShowDrawnArea() {
    const PixelRect drawn = form_.TakeDrawnArea();
    if (!drawn.Empty()) Invalidate(drawn);
}
