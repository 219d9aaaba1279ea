#pragma once

class QAccessibleInterface;
class QObject;

// The accessible interface of a bar built by BuildMenuBar or of one of its entries, for Qt's
// accessibility factory: an entry is named by its item's accessible name (by its caption without
// the blanks that pad it where that is empty), and focused while the navigation is on it. None
// for other objects.
QAccessibleInterface* AccessibleMenuBarPart(QObject& object);
