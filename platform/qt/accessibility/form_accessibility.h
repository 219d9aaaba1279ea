#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/accessible_grid.h"
#include "platform/qt/accessibility/virtual_accessible.h"

class ClientArea;
class QWidget;
class TForm;
class TLabel;

// What a screen reader finds in a form's client area, over Qt's accessibility bridge (AT-SPI on
// Linux): the grid the form draws by hand, as a table of check boxes, one per cell (no widgets
// behind them), and the form's labels as static text. The client area's own interface (from Qt's
// accessibility factory, InstallAccessibleFactory in window_accessible.h) asks this object, its
// child, for them. The parts themselves are in board_accessible.h and read_only_accessible.h;
// they ask this object, as their PartOwner, for their neighbours.
//
// The cells' and labels' interfaces are made when first asked for and live as long as this
// object; the form's changes reach it through its window (GridCellChanged, GridFocusMoved,
// LabelChanged) and are told to the desktop as accessibility events.
class FormAccessibility final : public QObject, public PartOwner {
public:
    // Becomes a child of the client area.
    FormAccessibility(ClientArea& client, TForm& form);
    ~FormAccessibility() override;
    FormAccessibility(const FormAccessibility&) = delete;
    FormAccessibility& operator=(const FormAccessibility&) = delete;

    // The form's parts, for the client area's interface: the grid first, where the form has
    // one, then the labels in the form's order, then the form's status bar, where it has a status,
    // and last the notification that says what is announced.
    int PartCount() const;
    QAccessibleInterface* Part(int index);
    int IndexOfPart(const QAccessibleInterface* part) const;
    // The focused cell's interface while the keyboard cursor is on the board, else none.
    QAccessibleInterface* FocusedCell();

    // The grid's interface, none where the form has no grid; a cell's, a label's.
    QAccessibleInterface* Board() override;
    QAccessibleInterface* Cell(GridCell place) override;
    QAccessibleInterface* Label(int index);
    // What the board's table answers for a place off the board: never none, as Qt's AT-SPI
    // adaptor does not look before it asks a cell for its extents.
    QAccessibleInterface* NoCell() override;
    // The part at a point in the screen's pixels, a cell where the grid is; none off the parts.
    QAccessibleInterface* PartAt(const QPoint& screen) override;
    QAccessibleInterface* StatusBar();
    bool HasStatusBar() const override;

    // The form's news, passed on as accessibility events while a screen reader listens: a cell's
    // new state (the focused cell's), the keyboard's move, a label's new caption.
    void CellNews(GridCell place);
    void FocusMoved();
    void LabelChanged(const TLabel& label);
    // Says the text to a screen reader once the event being handled is done, as a notification
    // (the client area's last part) that shows. Said before the window is shown (a board laid
    // out from a file as the program starts), it waits for the window to take the keyboard, and
    // comes after the window has told where the keyboard is.
    void Announce(const QString& text);
    QAccessibleInterface* News() override;
    QAccessibleInterface* NewsText() override;
    const QString& LastNews() const override { return news_; }

    ClientArea& Client() const override { return client_; }
    TForm& Form() const override { return form_; }
    const AccessibleGrid* Grid() const override;
    AccessibleGrid* Grid() override;

protected:
    // The client area taking the keyboard: the part that has it is told, after Qt tells of the
    // client area itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAccessibleInterface* Registered(QAccessible::Id& id, QAccessibleInterface* (*make)(FormAccessibility&, int),
                                     int index);

    ClientArea& client_;
    TForm& form_;
    QAccessible::Id board_id_ = 0;
    QAccessible::Id no_cell_id_ = 0;
    std::vector<QAccessible::Id> cell_ids_;   // by row, then column; 0 until asked for
    std::vector<QAccessible::Id> label_ids_;  // by the form's order of labels
    std::vector<QString> label_captions_;     // as last told, so a change is told once
    QAccessible::Id status_bar_id_ = 0;
    QAccessible::Id news_id_ = 0;
    QAccessible::Id news_text_id_ = 0;
    // The cell and state the last checked change told (Orca 43 says no checked change that
    // repeats the last one it said of the same object), until a window activates.
    std::optional<std::pair<GridCell, bool>> last_checked_;
    // What the board's name was when last told (BoardAccessible: none while a cell has the focus).
    bool board_named_ = true;
    QString news_;              // the last text announced
    bool news_waiting_ = false;  // announced before the window was shown

    void ShowNews();
};
