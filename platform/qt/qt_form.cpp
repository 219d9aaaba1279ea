#include "platform/qt/qt_form.h"

#include <vector>

#include <QMenuBar>
#include <QRegion>

#include "platform/application.h"
#include "platform/qt/board_accessible.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/menu_bar.h"

namespace {

// The client area, with what assistive technologies are told of it: in place before anything can
// ask Qt for its accessible interface.
ClientArea* NewClientArea(TForm& form, QtFonts& fonts, const X11ButtonPositions& button_positions,
                          FormAccessibility*& accessibility) {
    InstallAccessibleFactory();
    auto* client = new ClientArea(form, fonts, button_positions);  // owned by the window
    accessibility = new FormAccessibility(*client, form);         // owned by the client area
    return client;
}

}  // namespace

QtFormBinding::QtFormBinding(TForm& form, QtFonts& fonts, const X11ButtonPositions& button_positions)
    : form_(form),
      window_(std::make_unique<FormWindow>(form, NewClientArea(form, fonts, button_positions, accessibility_))) {
    FormWindow& window = *window_;
    window.setWindowTitle(QString::fromStdString(form.Caption));
    // A screen reader names the window by what it is; the title bar keeps the form's caption.
    if (!form.AccessibleName.empty()) window.setAccessibleName(QString::fromStdString(form.AccessibleName));
    window.setAccessibleDescription(QString::fromStdString(form.AccessibleDescription));
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    BuildMenuBar(MenuBar(), form.Menu, form.ClientWidth(), window, Client());
    // The client area keeps the designed size; the window grows by the menu bar above it.
    Client().resize(form.ClientWidth(), form.ClientHeight());
    window.resize(form.ClientWidth(), form.ClientHeight() + MenuBar().heightForWidth(form.ClientWidth()));
    window.move(form.Left, form.Top);
    // The taskbar shows the application's title, while the title bar shows the form's caption.
    if (Application != nullptr) window.setWindowIconText(QString::fromStdString(Application->Title()));
    window.SetDesignedClientSize(QSize(form.ClientWidth(), form.ClientHeight()));
}

QtFormBinding::~QtFormBinding() = default;

ClientArea& QtFormBinding::Client() const { return window_->Client(); }

QMenuBar& QtFormBinding::MenuBar() const { return *window_->menuBar(); }

void QtFormBinding::Show() { window_->ShowAt(QPoint(form_.Left, form_.Top)); }

void QtFormBinding::Invalidate(const PixelRect& area) {
    Client().update(QRect(area.Left, area.Top, area.Width(), area.Height()));
}

void QtFormBinding::GridCellChanged(AccessibleGrid::Place cell) { accessibility_->CellChanged(cell); }

void QtFormBinding::GridFocusMoved() { accessibility_->FocusMoved(); }

void QtFormBinding::LabelChanged(const TLabel& label) { accessibility_->LabelChanged(label); }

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

QtFormBinding& QtWindowOf(const TForm& form) { return static_cast<QtFormBinding&>(*form.Binding()); }
