#pragma once

#include <QImage>

#include "platform/geometry.h"

class QtFormBinding;
class QWidget;

// Drives a form's Qt window as a user does, for tests and the developer tool: the events go
// through Qt's widgets and reach the form as the window system's would.
class QtDriver {
public:
    explicit QtDriver(QtFormBinding& window) : window_(window) {}

    // Left click at the centre of menu bar entry `index` (0 first).
    void ChooseMenuEntry(int index);
    void Press(TPoint client_point, Qt::MouseButton button = Qt::LeftButton);
    void Release(TPoint client_point, Qt::MouseButton button = Qt::LeftButton);
    // The second press of a double click.
    void DoubleClick(TPoint client_point, Qt::MouseButton button = Qt::LeftButton);

    void Expose();  // the whole window uncovered and painted again
    void Maximize();
    void Restore();
    void RequestClose();

    // What the client area shows on screen, once the window has painted all it was asked to: the
    // pending update requests delivered, as when the window system asks for the next frame, and
    // the window's backing store read back (on Qt's offscreen platform, the screen itself). Only
    // what the window repainted is new, so a missing repaint shows. 32-bit RGB, read for a device
    // pixel ratio of 1 (the offscreen platform at its 96 dpi): one pixel a client pixel. At another
    // ratio its size is not the client area's, which the tests' comparisons report.
    QImage ScreenImage() const;

    // Handles what is pending in the event loop: posted events, layout, painting.
    static void Settle();

private:
    void SendMouse(QWidget& target, QPoint point, int type, Qt::MouseButton button);

    QtFormBinding& window_;
};
