#include "platform/qt/qt_form.h"

#include <vector>

#include <QMenuBar>
#include <QRegion>

#include "platform/application.h"
#include "platform/qt/accessibility/form_accessibility.h"
#include "platform/qt/accessibility/window_accessible.h"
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
    // Back from the menu bar by a key, the board shows where the keyboard is.
    BuildMenuBar(MenuBar(), form.Menu, form.ClientWidth(), window, Client(), [&form] { form.KeyboardEnter(); });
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

// A cell that changes is read when asked for (GridCellChanged sends nothing): only the news the
// form chooses to tell goes out as an event.
void QtFormBinding::GridCellNews(GridCell cell) { accessibility_->CellNews(cell); }

void QtFormBinding::GridFocusMoved() { accessibility_->FocusMoved(); }

void QtFormBinding::LabelChanged(const TLabel& label) { accessibility_->LabelChanged(label); }

void QtFormBinding::Announce(const std::string& text) { accessibility_->Announce(QString::fromStdString(text)); }

void QtFormBinding::Drawn() {
    // Right after the event that drew: one update for all it drew.
    QMetaObject::invokeMethod(&Client(), [this] { ShowDrawnArea(); }, Qt::QueuedConnection);
}

void QtFormBinding::ShowDrawnArea() {
    // Qt's region joins the boxes where they meet. A drawing that changed nothing asks for no paint.
    QRegion region;
    for (const PixelRect& box : form_.TakeDrawnBoxes()) region += QRect(box.Left, box.Top, box.Width(), box.Height());
    if (!region.isEmpty()) Client().update(region);
}

QtFormBinding& QtWindowOf(const TForm& form) { return static_cast<QtFormBinding&>(*form.Binding()); }
