#include "platform/qt/accessibility/board_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include "platform/accessible_grid.h"
#include "platform/qt/accessibility/virtual_accessible.h"
#include "platform/qt/client_area.h"

namespace {

// While a modal box is up (the error box), nothing of the window under it acts: Qt blocks the
// pointer and the keys, and an assistive technology's actions are held back the same way.
bool ModalBoxUp() { return QApplication::activeModalWidget() != nullptr; }

// The grid: a table of its cells, by row and column, where the cells are drawn.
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
            // None while a cell has the focus: Orca 43 says a named table as the new context of a
            // cell that takes the focus from outside it ("Board. table with 25 rows 32 columns",
            // after every menu command), and an unnamed table without headers as none
            // (speech_generator.py _generateNewAncestors, script_utilities.isLayoutOnly).
            case QAccessible::Name: return owner_.Grid()->FocusedCell() ? QString() : FromUtf8(owner_.Grid()->Name());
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
    CellAccessible(PartOwner& owner, GridCell place) : VirtualAccessible(owner), place_(place) {}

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

}  // namespace

QAccessibleInterface* NewBoardAccessible(PartOwner& owner) { return new BoardAccessible(owner); }
QAccessibleInterface* NewCellAccessible(PartOwner& owner, GridCell place) { return new CellAccessible(owner, place); }
QAccessibleInterface* NewNoCellAccessible(PartOwner& owner) { return new NoCellAccessible(owner); }

PixelRect GridBounds(const AccessibleGrid& grid) {
    return grid.CellBounds({0, 0}).United(grid.CellBounds({grid.Columns() - 1, grid.Rows() - 1}));
}
