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
    void Press(TPoint client_point);
    void Release(TPoint client_point);
    void DoubleClick(TPoint client_point);  // the second press of a double click
    void Click(TPoint client_point);
    void PressButton(TPoint client_point, Qt::MouseButton button);
    void ReleaseButton(TPoint client_point, Qt::MouseButton button);

    void Expose();  // the whole window uncovered and painted again
    void Maximize();
    void Restore();
    void RequestClose();

    // The client area as the user sees it: the surface with the labels over it.
    QImage Snapshot() const;

    // Handles what is pending in the event loop: posted events, layout, painting.
    static void Settle();

private:
    void SendMouse(QWidget& target, QPoint point, int type, Qt::MouseButton button);

    QtFormBinding& window_;
};
