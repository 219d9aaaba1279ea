#pragma once

#include <QWidget>

#include "platform/geometry.h"

class QtFonts;
class TForm;
class X11ButtonPositions;

// The client area: shows the form's surface, then its labels on the form's colour,
// and the form's focus outline over them; passes the mouse buttons and keys on to the form.
class ClientArea final : public QWidget {
public:
    ClientArea(TForm& form, QtFonts& fonts, const X11ButtonPositions& button_positions);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Where a button event happened, in the form's logical client pixels.
    TPoint ClientPixel(const QMouseEvent& event) const;

    TForm& form_;
    QtFonts& fonts_;
    const X11ButtonPositions& button_positions_;
};
