#include "platform/qt/accessibility/form_accessibility.h"

#include <optional>

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/form.h"
#include "platform/label.h"
#include "platform/qt/accessibility/screen_pixels.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/menu_bar.h"

namespace {

// A part of the client area on the screen, in the screen's pixels.
QRect ScreenRect(const QWidget& client, const PixelRect& part) {
    return ScreenPixels(client,
                        {client.mapToGlobal(QPoint(part.Left, part.Top)), QSize(part.Width(), part.Height())});
}

FormAccessibility* AccessibilityOf(const QWidget& client) {
    for (QObject* child : client.children()) {
        if (auto* accessibility = dynamic_cast<FormAccessibility*>(child)) return accessibility;
    }
    return nullptr;
}

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

bool Contains(const PixelRect& box, TPoint point) {
    return box.Left <= point.X && point.X < box.Right && box.Top <= point.Y && point.Y < box.Bottom;
}

// While a modal box is up (the error box), nothing of the window under it acts: Qt blocks the
// pointer and the keys, and an assistive technology's actions are held back the same way.
bool ModalBoxUp() { return QApplication::activeModalWidget() != nullptr; }

// The whole grid, in client pixels.
PixelRect GridBounds(const AccessibleGrid& grid) {
    return grid.CellBounds({0, 0}).United(grid.CellBounds({grid.Columns() - 1, grid.Rows() - 1}));
}

// What a screen reader reads for a label (defined at the end of the file).
QString SpokenText(const TLabel& label);
QAccessibleInterface* MakeStatusBar(FormAccessibility& owner, int);
QAccessibleInterface* MakeNews(FormAccessibility& owner, int);

// The window, as Qt's own but for where it is.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    QRect rect() const override { return ScreenPixels(*widget(), QAccessibleWidget::rect()); }
};

// The client area: the board and the labels as its children. It looks its parts up each time
// (the interface may be asked for before the client area has its FormAccessibility).
class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}

    int childCount() const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->PartCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr && index >= 0 && index < parts->PartCount() ? parts->Part(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->IndexOfPart(child) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->PartAt(QPoint(x, y)) : nullptr;
    }
    QRect rect() const override { return ScreenPixels(*widget(), QAccessibleWidget::rect()); }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // With the keyboard, the board or its cell is the focused one.
        if (FormAccessibility* parts = Parts(); parts != nullptr && parts->Board() != nullptr) state.focused = false;
        return state;
    }
    QAccessibleInterface* focusChild() const override {
        if (FormAccessibility* parts = Parts(); parts != nullptr && widget()->hasFocus()) {
            if (QAccessibleInterface* cell = parts->FocusedCell()) return cell;
            if (QAccessibleInterface* board = parts->Board()) return board;
        }
        return QAccessibleWidget::focusChild();
    }

private:
    FormAccessibility* Parts() const { return AccessibilityOf(*widget()); }
};

// An interface of the client area's that has no object of its own.
class VirtualAccessible : public QAccessibleInterface {
public:
    explicit VirtualAccessible(FormAccessibility& owner) : owner_(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_.Client().window()->windowHandle(); }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    FormAccessibility& owner_;
};

class BoardAccessible final : public VirtualAccessible, public QAccessibleTableInterface {
public:
    using VirtualAccessible::VirtualAccessible;

    bool isValid() const override { return owner_.Grid() != nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&owner_.Client()); }
    int childCount() const override { return isValid() ? Columns() * Rows() : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        return owner_.Cell({index % Columns(), index / Columns()});
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (cell == nullptr || cell->table() != this) return -1;
        return cell->rowIndex() * Columns() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* part = owner_.PartAt(QPoint(x, y));
        return part != nullptr && part->parent() == this ? part : nullptr;
    }
    QString text(QAccessible::Text text) const override {
        if (!isValid()) return {};
        switch (text) {
            case QAccessible::Name: return FromUtf8(owner_.Grid()->Name());
            case QAccessible::Description: return FromUtf8(owner_.Grid()->Description());
            default: return {};
        }
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const AccessibleGrid& grid = *owner_.Grid();
        return ScreenRect(owner_.Client(), GridBounds(grid));
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        // The board has the keyboard while its cursor is hidden; the cell under it otherwise.
        state.focused = owner_.Client().hasFocus() && isValid() && !owner_.Grid()->FocusedCell();
        if (!owner_.Client().isVisible()) state.invisible = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }

    // The table: rows and columns, no captions, headers or selection.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Never none: Qt's AT-SPI adaptor asks the cell it is given for its extents and selection
    // without looking (GetRowExtentAt, GetColumnExtentAt, IsSelected, GetRowColumnExtentsAtIndex),
    // whatever row and column a client names. Off the board the answer is a cell of no place.
    QAccessibleInterface* cellAt(int row, int column) const override {
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return owner_.NoCell();
        return owner_.Cell({column, row});
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return isValid() ? Columns() : 0; }
    int rowCount() const override { return isValid() ? Rows() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    int Columns() const { return owner_.Grid()->Columns(); }
    int Rows() const { return owner_.Grid()->Rows(); }
};

// One cell: checked while alive; its one action toggles it, as a click does.
class CellAccessible final : public VirtualAccessible,
                             public QAccessibleTableCellInterface,
                             public QAccessibleActionInterface {
public:
    CellAccessible(FormAccessibility& owner, GridCell place) : VirtualAccessible(owner), place_(place) {}

    bool isValid() const override {
        const AccessibleGrid* grid = owner_.Grid();
        return grid != nullptr && place_.Column < grid->Columns() && place_.Row < grid->Rows();
    }
    QAccessibleInterface* parent() const override { return owner_.Board(); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override {
        if (text != QAccessible::Name || !isValid()) return {};
        return FromUtf8(owner_.Grid()->CellName(place_));
    }
    QRect rect() const override {
        return isValid() ? ScreenRect(owner_.Client(), owner_.Grid()->CellBounds(place_)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) return state;
        state.focusable = true;
        state.checkable = true;
        state.checked = owner_.Grid()->CellChecked(place_);
        state.focused = owner_.Client().hasFocus() && owner_.Grid()->FocusedCell() == place_;
        if (!owner_.Client().isVisible()) state.invisible = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
            case QAccessible::TableCellInterface: return static_cast<QAccessibleTableCellInterface*>(this);
            case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface*>(this);
            default: return nullptr;
        }
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return place_.Column; }
    int rowIndex() const override { return place_.Row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return owner_.Board(); }

    // "toggle" as GTK names a cell's toggle: what screen readers look for to read a cell as one
    // that is checked or not (Qt's own name is "Toggle").
    static QString Toggle() { return QStringLiteral("toggle"); }
    QStringList actionNames() const override { return {Toggle()}; }
    void doAction(const QString& action) override {
        const bool toggles = action == Toggle() || action == toggleAction() || action == pressAction();
        if (toggles && isValid() && !ModalBoxUp()) owner_.Grid()->ToggleCell(place_);
    }
    QStringList keyBindingsForAction(const QString& action) const override {
        return action == Toggle() ? QStringList{QStringLiteral("space")} : QStringList{};
    }

private:
    GridCell place_;
};

// What the board's table answers for a row and column off the board: a cell of no place, one row
// and column of none, never selected, in no table, never shown to a client (it is not valid).
class NoCellAccessible final : public VirtualAccessible, public QAccessibleTableCellInterface {
public:
    using VirtualAccessible::VirtualAccessible;

    bool isValid() const override { return false; }
    QAccessibleInterface* parent() const override { return nullptr; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invalid = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return -1; }
    int rowIndex() const override { return -1; }
    int columnExtent() const override { return 0; }
    int rowExtent() const override { return 0; }
    QAccessibleInterface* table() const override { return nullptr; }
};

// A part of the client area that is only read and has no parts of its own (a label, the status
// bar, the news): its name is what it says.
class ReadOnlyPart : public VirtualAccessible {
public:
    using VirtualAccessible::VirtualAccessible;

    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&owner_.Client()); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override {
        return text == QAccessible::Name && isValid() ? Name() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!owner_.Client().isVisible()) state.invisible = true;
        return state;
    }

protected:
    virtual QString Name() const = 0;
};

// A label: static text, its caption its name. No text interface: Qt's AT-SPI adaptor answers a
// text's GetRangeExtents by asking for every offset of the range a client names, up to 2^31 of
// them, whatever the text's length, so any text interface would let one call stop the game.
class LabelAccessible final : public ReadOnlyPart {
public:
    LabelAccessible(FormAccessibility& owner, int index) : ReadOnlyPart(owner), index_(index) {}

    bool isValid() const override { return Label() != nullptr; }
    QRect rect() const override { return isValid() ? ScreenRect(owner_.Client(), Label()->Bounds()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }

private:
    const TLabel* Label() const {
        const std::vector<TLabel*>& labels = owner_.Form().Labels();
        return index_ < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(index_)] : nullptr;
    }
    QString Name() const override { return SpokenText(*Label()); }

    int index_;
};

QAccessibleInterface* MakeBoard(FormAccessibility& owner, int) { return new BoardAccessible(owner); }
QAccessibleInterface* MakeNoCell(FormAccessibility& owner, int) { return new NoCellAccessible(owner); }
QAccessibleInterface* MakeLabel(FormAccessibility& owner, int index) { return new LabelAccessible(owner, index); }
QAccessibleInterface* MakeCell(FormAccessibility& owner, int index) {
    const int columns = owner.Grid()->Columns();
    return new CellAccessible(owner, {index % columns, index / columns});
}

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (object == nullptr) return nullptr;
    if (auto* client = dynamic_cast<ClientArea*>(object)) return new ClientAccessible(client);
    if (auto* window = dynamic_cast<FormWindow*>(object)) return new WindowAccessible(window);
    return AccessibleMenuBarPart(*object);
}

}  // namespace

FormAccessibility::FormAccessibility(ClientArea& client, TForm& form)
    : QObject(&client), client_(client), form_(form) {
    for (const TLabel* label : form_.Labels()) label_captions_.push_back(SpokenText(*label));
    client_.installEventFilter(this);
}

bool FormAccessibility::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusIn && QAccessible::isActive()) {
        QMetaObject::invokeMethod(this, [this] { FocusMoved(); }, Qt::QueuedConnection);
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

void FormAccessibility::CellChanged(GridCell place) {
    // Without a listener nothing is made or sent: a generation costs what it did. With one, only
    // the cell under the keyboard cursor tells of its change: a busy board changes hundreds of
    // cells a generation, and an event for each buried the screen reader (it fell minutes behind
    // and spoke none of them). Every other cell tells its state when asked.
    if (!QAccessible::isActive()) return;
    const AccessibleGrid* grid = Grid();
    if (grid == nullptr || grid->FocusedCell() != place) return;
    if (QAccessibleInterface* cell = Cell(place)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void FormAccessibility::FocusMoved() {
    if (!QAccessible::isActive() || !client_.hasFocus()) return;
    QAccessibleInterface* focused = FocusedCell();
    if (focused == nullptr) focused = Board();
    if (focused == nullptr) return;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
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
    if (!QAccessible::isActive()) return;
    // One event per change: the name, which is what a screen reader reads of static text.
    QAccessibleEvent renamed(Label(index), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

void InstallAccessibleFactory() { QAccessible::installFactory(AccessibleFactory); }

// -- the status bar and what is said on request -----------------------------------------------

namespace {

QString SpokenText(const TLabel& label) {
    return FromUtf8(label.AccessibleName.empty() ? label.Caption() : label.AccessibleName);
}

// The form's status (TForm::AccessibleStatus) as a status bar, as desktop programs show their
// counters, where a screen reader's status bar command finds it: over the labels' row, with no
// pixel of its own.
class StatusBarAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return owner_.HasStatusBar(); }
    QRect rect() const override {
        PixelRect row{};
        for (const TLabel* label : owner_.Form().Labels()) row = row.Empty() ? label->Bounds() : row.United(label->Bounds());
        return row.Empty() ? QRect() : ScreenRect(owner_.Client(), row);
    }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }

private:
    QString Name() const override { return FromUtf8(owner_.Form().AccessibleStatus()); }
};

QAccessibleInterface* MakeStatusBar(FormAccessibility& owner, int) { return new StatusBarAccessible(owner); }

// The last thing said on request (FormAccessibility::Announce), as a notification.
class NewsAccessible final : public ReadOnlyPart {
public:
    using ReadOnlyPart::ReadOnlyPart;

    bool isValid() const override { return true; }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }

private:
    QString Name() const override { return owner_.LastNews(); }
};

QAccessibleInterface* MakeNews(FormAccessibility& owner, int) { return new NewsAccessible(owner); }

}  // namespace

bool FormAccessibility::HasStatusBar() const { return static_cast<bool>(form_.AccessibleStatus); }

QAccessibleInterface* FormAccessibility::StatusBar() {
    if (!HasStatusBar()) return nullptr;
    return Registered(status_bar_id_, MakeStatusBar, 0);
}

void FormAccessibility::Announce(const QString& text) {
    news_ = text;
    if (!QAccessible::isActive()) return;
    // Once the event being handled is done: a menu command's news come after the window has told
    // where the keyboard is back. Qt 6.4 has no announcement event, and tells a changed name or
    // description without its text; Orca speaks a notification as it shows, after what it is
    // saying, and keeps it in its list of notifications.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (QAccessibleInterface* news = News()) {
                QAccessibleEvent shown(news, QAccessible::ObjectShow);
                QAccessible::updateAccessibility(&shown);
            }
        },
        Qt::QueuedConnection);
}

QAccessibleInterface* FormAccessibility::News() { return Registered(news_id_, MakeNews, 0); }
