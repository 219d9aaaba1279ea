#include "platform/qt/accessibility/window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "platform/qt/accessibility/form_accessibility.h"
#include "platform/qt/accessibility/menu_bar_accessible.h"
#include "platform/qt/accessibility/screen_pixels.h"
#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"

namespace {

FormAccessibility* AccessibilityOf(const QWidget& client) {
    for (QObject* child : client.children()) {
        if (auto* accessibility = dynamic_cast<FormAccessibility*>(child)) return accessibility;
    }
    return nullptr;
}

// The window, as Qt's own but for where it is, and with its description only until the window
// has been left once (FormWindow::Described).
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    QRect rect() const override { return ScreenPixels(*widget(), QAccessibleWidget::rect()); }
    QString text(QAccessible::Text text) const override {
        if (text == QAccessible::Description && static_cast<const FormWindow*>(widget())->Described()) return {};
        return QAccessibleWidget::text(text);
    }
};

// The client area: the board and the labels as its children. It looks its parts up each time
// (the interface may be asked for before the client area has its FormAccessibility).
class ClientAccessible final : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}

    int childCount() const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->PartCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr && index >= 0 && index < parts->PartCount() ? parts->Part(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->IndexOfPart(child) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        FormAccessibility* parts = Parts();
        return parts != nullptr ? parts->PartAt(QPoint(x, y)) : nullptr;
    }
    QRect rect() const override { return ScreenPixels(*widget(), QAccessibleWidget::rect()); }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // With the keyboard, the board or its cell is the focused one.
        if (FormAccessibility* parts = Parts(); parts != nullptr && parts->Board() != nullptr) state.focused = false;
        return state;
    }
    QAccessibleInterface* focusChild() const override {
        if (FormAccessibility* parts = Parts(); parts != nullptr && widget()->hasFocus()) {
            if (QAccessibleInterface* cell = parts->FocusedCell()) return cell;
            if (QAccessibleInterface* board = parts->Board()) return board;
        }
        return QAccessibleWidget::focusChild();
    }

private:
    FormAccessibility* Parts() const { return AccessibilityOf(*widget()); }
};

QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (object == nullptr) return nullptr;
    if (auto* client = dynamic_cast<ClientArea*>(object)) return new ClientAccessible(client);
    if (auto* window = dynamic_cast<FormWindow*>(object)) return new WindowAccessible(window);
    return AccessibleMenuBarPart(*object);
}

}  // namespace

void InstallAccessibleFactory() { QAccessible::installFactory(AccessibleFactory); }
