#include "platform/qt/accessibility/menu_bar_accessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include "platform/qt/accessibility/screen_pixels.h"
#include "platform/qt/menu_bar.h"

namespace {

// A bar's entry for assistive technologies. Qt's own would take its name from the caption as
// drawn, blanks and all, and its focus from the bar's active action, which the keyboard
// navigation here does not set (the bar would draw it as the pointer's).
class MenuEntryAccessible final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    MenuEntryAccessible(QAction& action, QMenuBar& bar, const MenuBarNavigation& navigation)
        : QAccessibleObject(&action), action_(action), bar_(bar), navigation_(navigation) {}

    QWindow* window() const override { return bar_.window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&bar_); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text text) const override {
        if (text != QAccessible::Name) return {};
        if (const QString name = action_.property(kMenuEntryAccessibleName).toString(); !name.isEmpty()) return name;
        QString caption = action_.text();
        caption.replace(QLatin1String("&&"), QLatin1String("&"));
        return caption.trimmed();
    }
    QRect rect() const override {
        const QRect box = bar_.actionGeometry(&action_);
        return ScreenPixels(bar_, {bar_.mapToGlobal(box.topLeft()), box.size()});
    }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.focused = navigation_.Selected() == &action_;
        state.disabled = !action_.isEnabled();
        state.invisible = !bar_.isVisible() || !action_.isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Not while a modal box (the error box) is up: a click on the entry is blocked then too.
        if (action == pressAction() && action_.isEnabled() && QApplication::activeModalWidget() == nullptr) {
            action_.trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAction& action_;
    QMenuBar& bar_;
    const MenuBarNavigation& navigation_;
};

// The bar: its entries as its children, where they are.
class MenuBarAccessible final : public QAccessibleWidget {
public:
    explicit MenuBarAccessible(QMenuBar* bar) : QAccessibleWidget(bar, QAccessible::MenuBar) {}

    int childCount() const override { return static_cast<int>(Bar().actions().size()); }
    QAccessibleInterface* child(int index) const override {
        QAction* action = Bar().actions().value(index);
        return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return static_cast<int>(Bar().actions().indexOf(qobject_cast<QAction*>(child->object())));
    }
    // The entry at a point: the point mapped to the bar once, not each entry's box to the screen.
    QAccessibleInterface* childAt(int x, int y) const override {
        QAction* action = Bar().actionAt(WidgetPoint(Bar(), QPoint(x, y)));
        return action != nullptr ? QAccessible::queryAccessibleInterface(action) : nullptr;
    }
    QRect rect() const override { return ScreenPixels(*widget(), QAccessibleWidget::rect()); }

private:
    QMenuBar& Bar() const { return *static_cast<QMenuBar*>(widget()); }
};

const MenuBarNavigation* NavigationOf(const QMenuBar& bar) {
    for (QObject* child : bar.children()) {
        if (const auto* navigation = dynamic_cast<const MenuBarNavigation*>(child)) return navigation;
    }
    return nullptr;
}

}  // namespace

QAccessibleInterface* AccessibleMenuBarPart(QObject& object) {
    // Qt's cache owns what is made here.
    if (auto* bar = qobject_cast<QMenuBar*>(&object)) {
        return NavigationOf(*bar) != nullptr ? new MenuBarAccessible(bar) : nullptr;
    }
    auto* action = qobject_cast<QAction*>(&object);
    auto* bar = action != nullptr ? qobject_cast<QMenuBar*>(action->parent()) : nullptr;
    const MenuBarNavigation* navigation = bar != nullptr ? NavigationOf(*bar) : nullptr;
    return navigation != nullptr ? new MenuEntryAccessible(*action, *bar, *navigation) : nullptr;
}
