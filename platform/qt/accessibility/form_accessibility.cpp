#include "platform/qt/accessibility/form_accessibility.h"

#include <optional>

#include <QAccessible>
#include <QEvent>
#include <QWidget>

#include "platform/accessible_grid.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/qt/accessibility/board_accessible.h"
#include "platform/qt/accessibility/events.h"
#include "platform/qt/accessibility/read_only_accessible.h"
#include "platform/qt/accessibility/screen_pixels.h"
#include "platform/qt/client_area.h"

namespace {

bool Contains(const PixelRect& box, TPoint point) {
    return box.Left <= point.X && point.X < box.Right && box.Top <= point.Y && point.Y < box.Bottom;
}

QAccessibleInterface* MakeBoard(FormAccessibility& owner, int) { return NewBoardAccessible(owner); }
QAccessibleInterface* MakeNoCell(FormAccessibility& owner, int) { return NewNoCellAccessible(owner); }
QAccessibleInterface* MakeCell(FormAccessibility& owner, int index) {
    const int columns = owner.Grid()->Columns();
    return NewCellAccessible(owner, {index % columns, index / columns});
}
QAccessibleInterface* MakeLabel(FormAccessibility& owner, int index) { return NewLabelAccessible(owner, index); }
QAccessibleInterface* MakeStatusBar(FormAccessibility& owner, int) { return NewStatusBarAccessible(owner); }
QAccessibleInterface* MakeNews(FormAccessibility& owner, int) { return NewNewsAccessible(owner); }
QAccessibleInterface* MakeNewsText(FormAccessibility& owner, int) { return NewNewsTextAccessible(owner); }

}  // namespace

FormAccessibility::FormAccessibility(ClientArea& client, TForm& form)
    : QObject(&client), client_(client), form_(form) {
    for (const TLabel* label : form_.Labels()) label_captions_.push_back(SpokenText(*label));
    client_.installEventFilter(this);
}

bool FormAccessibility::eventFilter(QObject*, QEvent* event) {
    // Orca 43 forgets the changes it said as a window activates (default.py onWindowActivated).
    if (event->type() == QEvent::WindowActivate) last_checked_.reset();
    if (event->type() == QEvent::FocusIn && AccessibilityHeard()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                FocusMoved();
                if (news_waiting_) ShowNews();
            },
            Qt::QueuedConnection);
    }
    return false;
}

FormAccessibility::~FormAccessibility() {
    // The interfaces Qt's cache owns for this object go with it.
    for (const QAccessible::Id id : cell_ids_) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
    for (const QAccessible::Id id : label_ids_) {
        if (id != 0) QAccessible::deleteAccessibleInterface(id);
    }
    if (board_id_ != 0) QAccessible::deleteAccessibleInterface(board_id_);
    if (no_cell_id_ != 0) QAccessible::deleteAccessibleInterface(no_cell_id_);
    if (status_bar_id_ != 0) QAccessible::deleteAccessibleInterface(status_bar_id_);
    if (news_id_ != 0) QAccessible::deleteAccessibleInterface(news_id_);
    if (news_text_id_ != 0) QAccessible::deleteAccessibleInterface(news_text_id_);
}

const AccessibleGrid* FormAccessibility::Grid() const { return form_.Grid; }
AccessibleGrid* FormAccessibility::Grid() { return form_.Grid; }

int FormAccessibility::PartCount() const {
    return (Grid() != nullptr ? 1 : 0) + static_cast<int>(form_.Labels().size()) + (HasStatusBar() ? 1 : 0) + 1;
}

QAccessibleInterface* FormAccessibility::Part(int index) {
    if (Grid() != nullptr) {
        if (index == 0) return Board();
        --index;
    }
    const int labels = static_cast<int>(form_.Labels().size());
    if (HasStatusBar() && index == labels) return StatusBar();
    if (index == labels + (HasStatusBar() ? 1 : 0)) return News();
    return Label(index);
}

int FormAccessibility::IndexOfPart(const QAccessibleInterface* part) const {
    if (part == nullptr) return -1;
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(part));
    const int first_label = Grid() != nullptr ? 1 : 0;
    if (first_label == 1 && id == board_id_) return 0;
    const int after_labels = first_label + static_cast<int>(form_.Labels().size());
    if (HasStatusBar() && id == status_bar_id_) return after_labels;
    if (id == news_id_ && news_id_ != 0) return after_labels + (HasStatusBar() ? 1 : 0);
    for (std::size_t i = 0; i < label_ids_.size(); ++i) {
        if (label_ids_[i] == id) return first_label + static_cast<int>(i);
    }
    return -1;
}

QAccessibleInterface* FormAccessibility::Registered(QAccessible::Id& id,
                                                    QAccessibleInterface* (*make)(FormAccessibility&, int),
                                                    int index) {
    if (id == 0) id = QAccessible::registerAccessibleInterface(make(*this, index));  // Qt's cache owns it
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface* FormAccessibility::Board() {
    if (Grid() == nullptr) return nullptr;
    return Registered(board_id_, MakeBoard, 0);
}

QAccessibleInterface* FormAccessibility::Cell(GridCell place) {
    const AccessibleGrid* grid = Grid();
    if (grid == nullptr || place.Column < 0 || place.Column >= grid->Columns() || place.Row < 0 ||
        place.Row >= grid->Rows()) {
        return nullptr;
    }
    cell_ids_.resize(static_cast<std::size_t>(grid->Columns() * grid->Rows()), 0);
    const int index = place.Row * grid->Columns() + place.Column;
    return Registered(cell_ids_[static_cast<std::size_t>(index)], MakeCell, index);
}

QAccessibleInterface* FormAccessibility::NoCell() { return Registered(no_cell_id_, MakeNoCell, 0); }

QAccessibleInterface* FormAccessibility::PartAt(const QPoint& screen) {
    // One conversion of the point, then the form's own geometry: a click's, for the grid.
    const QPoint local = WidgetPoint(client_, screen);
    const TPoint point{local.x(), local.y()};
    if (const AccessibleGrid* grid = Grid()) {
        if (const std::optional<GridCell> cell = grid->CellAt(point)) return Cell(*cell);
        if (Contains(GridBounds(*grid), point)) return Board();
    }
    const std::vector<TLabel*>& labels = form_.Labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (Contains(labels[i]->Bounds(), point)) return Label(static_cast<int>(i));
    }
    return nullptr;
}

QAccessibleInterface* FormAccessibility::Label(int index) {
    const std::size_t count = form_.Labels().size();
    if (index < 0 || static_cast<std::size_t>(index) >= count) return nullptr;
    label_ids_.resize(count, 0);
    return Registered(label_ids_[static_cast<std::size_t>(index)], MakeLabel, index);
}

QAccessibleInterface* FormAccessibility::FocusedCell() {
    const AccessibleGrid* grid = Grid();
    if (grid == nullptr) return nullptr;
    const std::optional<GridCell> focused = grid->FocusedCell();
    return focused ? Cell(*focused) : nullptr;
}

void FormAccessibility::CellNews(GridCell place) {
    // Without a listener nothing is made or sent. With one, only the cell under the keyboard
    // cursor tells of its change, and only what the form chooses to tell (it paces them): a busy
    // board changes hundreds of cells a generation, and an event for each buried the screen
    // reader (it fell minutes behind and spoke none of them). Every cell tells its state when asked.
    if (!AccessibilityHeard()) return;
    const AccessibleGrid* grid = Grid();
    if (grid == nullptr || grid->FocusedCell() != place) return;
    // Orca 43 says a checked change only where it differs from the last one it said, if that was
    // of the same object (default.py onCheckedChanged, pointOfReference 'checkedChange'): after a
    // change told in other words (the form's "Settled: alive"), the next change back would be
    // silent. That one is said in words too.
    const std::pair<GridCell, bool> told{place, grid->CellChecked(place)};
    if (last_checked_ == told) {
        Announce(FromUtf8(grid->CellState(place)));
        return;
    }
    last_checked_ = told;
    if (QAccessibleInterface* cell = Cell(place)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(cell, changed);
        TellAccessibility(event);
    }
}

void FormAccessibility::FocusMoved() {
    if (!AccessibilityHeard()) return;
    // The board is named only while it has the keyboard itself (BoardAccessible); told before
    // the focus, so that a screen reader's copy of it is current when it reads where the focus went.
    if (const AccessibleGrid* grid = Grid(); grid != nullptr && board_named_ != !grid->FocusedCell()) {
        board_named_ = !grid->FocusedCell();
        if (QAccessibleInterface* board = Board()) {
            QAccessibleEvent renamed(board, QAccessible::NameChanged);
            TellAccessibility(renamed);
        }
    }
    if (!client_.hasFocus()) return;
    QAccessibleInterface* focused = FocusedCell();
    if (focused == nullptr) focused = Board();
    if (focused == nullptr) return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    TellAccessibility(event);
}

void FormAccessibility::LabelChanged(const TLabel& label) {
    const std::vector<TLabel*>& labels = form_.Labels();
    int index = 0;
    while (index < static_cast<int>(labels.size()) && labels[static_cast<std::size_t>(index)] != &label) ++index;
    if (index == static_cast<int>(labels.size())) return;
    label_captions_.resize(labels.size());
    QString& told = label_captions_[static_cast<std::size_t>(index)];
    const QString caption = SpokenText(label);
    if (caption == told) return;
    told = caption;
    if (!AccessibilityHeard()) return;
    // One event per change: the name, which is what a screen reader reads of static text.
    QAccessibleEvent renamed(Label(index), QAccessible::NameChanged);
    TellAccessibility(renamed);
}

bool FormAccessibility::HasStatusBar() const { return static_cast<bool>(form_.AccessibleStatus); }

QAccessibleInterface* FormAccessibility::StatusBar() {
    if (!HasStatusBar()) return nullptr;
    return Registered(status_bar_id_, MakeStatusBar, 0);
}

void FormAccessibility::Announce(const QString& text) {
    news_ = text;
    // No screen reader hears of a window that is not there yet: news from before it is shown wait
    // for it to take the keyboard (by then the bridge, which comes up as Qt starts, is listening).
    if (!client_.isVisible()) {
        news_waiting_ = true;
        return;
    }
    news_waiting_ = false;
    if (!AccessibilityHeard()) return;
    // Once the event being handled is done: a menu command's news come after the window has told
    // where the keyboard is back. Qt 6.4 has no announcement event, and tells a changed name or
    // description without its text; Orca speaks a notification as it shows, after what it is
    // saying, and keeps it in its list of notifications.
    QMetaObject::invokeMethod(this, [this] { ShowNews(); }, Qt::QueuedConnection);
}

void FormAccessibility::ShowNews() {
    news_waiting_ = false;
    if (QAccessibleInterface* news = News()) {
        QAccessibleEvent shown(news, QAccessible::ObjectShow);
        TellAccessibility(shown);
    }
}

QAccessibleInterface* FormAccessibility::News() { return Registered(news_id_, MakeNews, 0); }

QAccessibleInterface* FormAccessibility::NewsText() { return Registered(news_text_id_, MakeNewsText, 0); }
