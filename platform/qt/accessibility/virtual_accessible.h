#pragma once

#include <string>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/geometry.h"

class AccessibleGrid;
class ClientArea;
class QWidget;
class TForm;

// What a part of a form's client area asks of the one that owns it (FormAccessibility): the
// form and its client area, and the part's neighbours, each made once and kept there.
class PartOwner {
public:
    virtual ClientArea& Client() const = 0;
    virtual TForm& Form() const = 0;
    // The form's grid; none where it has none.
    virtual const AccessibleGrid* Grid() const = 0;
    virtual AccessibleGrid* Grid() = 0;
    // The grid's interface, a cell's (none off the grid), and the cell of no place that the
    // board's table answers off the board.
    virtual QAccessibleInterface* Board() = 0;
    virtual QAccessibleInterface* Cell(GridCell place) = 0;
    virtual QAccessibleInterface* NoCell() = 0;
    // The part at a point in the screen's pixels, a cell where the grid is; none off the parts.
    virtual QAccessibleInterface* PartAt(const QPoint& screen) = 0;
    virtual bool HasStatusBar() const = 0;
    // The last text announced, the notification that says it, and the static text in it that
    // holds its words.
    virtual const QString& LastNews() const = 0;
    virtual QAccessibleInterface* News() = 0;
    virtual QAccessibleInterface* NewsText() = 0;

protected:
    ~PartOwner() = default;
};

// An interface of the client area's that has no object of its own.
class VirtualAccessible : public QAccessibleInterface {
public:
    explicit VirtualAccessible(PartOwner& owner) : owner_(owner) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    void setText(QAccessible::Text, const QString&) override {}

protected:
    PartOwner& owner_;
};

// A part of the client area on the screen, in the screen's pixels.
QRect ScreenRect(const QWidget& client, const PixelRect& part);

inline QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }
