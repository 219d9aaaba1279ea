#pragma once

class QString;
class QWidget;

// Gives a top-level window the ICCCM icon name, WM_ICON_NAME, that older taskbars and pagers show;
// Qt sets only the EWMH one, _NET_WM_ICON_NAME. Does nothing on other platforms.
void SetIconName(QWidget& window, const QString& name);

