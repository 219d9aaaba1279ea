#pragma once

#include "platform/geometry.h"

class AccessibleGrid;
class PartOwner;
class QAccessibleInterface;

// The form's grid as assistive technologies find it: a table of check boxes, one per cell, each
// checked while alive, its one action a click on it. For the owner to make, once each; Qt's
// cache owns what is made.
QAccessibleInterface* NewBoardAccessible(PartOwner& owner);
QAccessibleInterface* NewCellAccessible(PartOwner& owner, GridCell place);
// What the board's table answers for a row and column off the board: a cell of no place.
QAccessibleInterface* NewNoCellAccessible(PartOwner& owner);

// The whole grid, in client pixels.
PixelRect GridBounds(const AccessibleGrid& grid);
