#pragma once

#include <optional>
#include <string>

#include "platform/geometry.h"

// A grid of cells that a form draws by hand on its client area, described for assistive
// technologies (a screen reader): each cell with a name, a checked state, its place in client
// pixels and an action. The form tells its window of changes (TForm::GridCellChanged,
// TForm::GridFocusMoved), and the window passes them on to the desktop's accessibility bus.
class AccessibleGrid {
public:
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    virtual int Columns() const = 0;
    virtual int Rows() const = 0;
    virtual std::string CellName(GridCell cell) const = 0;
    virtual bool CellChecked(GridCell cell) const = 0;
    // The cell's state in words ("alive"), for where a checked state cannot say it.
    virtual std::string CellState(GridCell cell) const = 0;
    virtual PixelRect CellBounds(GridCell cell) const = 0;
    // The cell under a point of the client area, as a click there would find it; none off the grid.
    virtual std::optional<GridCell> CellAt(TPoint client) const = 0;
    // The cell the keyboard is on; none while the keyboard cursor is hidden.
    virtual std::optional<GridCell> FocusedCell() const = 0;
    // The cell's one action, as a click on it would do.
    virtual void ToggleCell(GridCell cell) = 0;

protected:
    ~AccessibleGrid() = default;
};
