#include "platform/qt/menu_bar.h"

#include <utility>

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/menu.h"
#include "platform/qt/accessibility/screen_pixels.h"

namespace {

// The action's property that holds its item's accessible name.
constexpr const char* kAccessibleName = "lifeAccessibleName";

// The system's menu font: Arial's metrics at 8 points, made smaller only if the entries would
// not all fit in the window's width.
QFont MenuFont(const QMenuBar& bar, int width) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    for (int pixels = 11; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int right = 0;
        for (const QAction* action : bar.actions()) {
            right += metrics.horizontalAdvance(action->text()) + 14;  // entry margins and spacing
        }
        if (right <= width) break;
    }
    return font;
}

// The application's style for the menu bar, but for two things: Qt's own Alt navigation is off
// (MenuBarNavigation does it), and while the bar is navigated from the keyboard the entry it is
// on is drawn highlighted, as an entry whose menu is open, and no other (the pointer's does not
// count then). Qt would draw no highlight at all for an entry without a menu.
class MenuBarStyle final : public QProxyStyle {
public:
    MenuBarStyle(const QMenuBar& bar, const MenuBarNavigation& navigation) : bar_(bar), navigation_(navigation) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuBarItem || item == nullptr || navigation_.Selected() == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem drawn = *item;
        if (item->rect == bar_.actionGeometry(navigation_.Selected())) {
            drawn.state |= State_Selected | State_Sunken;
        } else {
            drawn.state &= ~(State_Selected | State_Sunken);
        }
        QProxyStyle::drawControl(element, &drawn, painter, widget);
    }

private:
    const QMenuBar& bar_;
    const MenuBarNavigation& navigation_;
};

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
        if (const QString name = action_.property(kAccessibleName).toString(); !name.isEmpty()) return name;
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

MenuBarNavigation::MenuBarNavigation(QMenuBar& bar, QWidget& window, QWidget& client,
                                     std::function<void()> keyboard_back)
    : QObject(&bar), bar_(bar), keyboard_back_(std::move(keyboard_back)) {
    for (QWidget* watched : {&window, static_cast<QWidget*>(&bar), &client}) watched->installEventFilter(this);
}

bool MenuBarNavigation::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            return KeyPressed(key->key(), key->modifiers());
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() != Qt::Key_Alt || key->isAutoRepeat() || !alt_alone_) return false;
            alt_alone_ = false;
            selected_ != nullptr ? Leave(How::ByKey) : Start();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::WindowDeactivate:
        case QEvent::FocusOut:
            alt_alone_ = false;
            if (selected_ != nullptr) Leave(How::Otherwise);
            return false;  // the click itself goes where it was going
        default:
            return false;
    }
}

bool MenuBarNavigation::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Alt) {
        // Alone: with no other modifier held (whether Qt counts Alt itself varies with where the
        // event came from).
        alt_alone_ = !(modifiers & ~(Qt::AltModifier | Qt::KeypadModifier));
        return false;
    }
    alt_alone_ = false;
    if (key == Qt::Key_F10 && modifiers == Qt::NoModifier) {
        selected_ != nullptr ? Leave(How::ByKey) : Start();
        return true;
    }
    if (selected_ == nullptr) return false;
    switch (key) {
        case Qt::Key_Left: Move(-1); break;
        case Qt::Key_Right: Move(+1); break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: Choose(); break;
        case Qt::Key_Escape: Leave(How::ByKey); break;
        default: break;  // other keys do nothing while the bar is being navigated
    }
    return true;
}

void MenuBarNavigation::Start() {
    if (bar_.actions().isEmpty()) return;
    selected_ = bar_.actions().first();
    bar_.update();
    TellFocus();
}

void MenuBarNavigation::Leave(How how) {
    selected_ = nullptr;
    bar_.update();
    if (how == How::ByKey && keyboard_back_) keyboard_back_();
    TellFocus();
}

void MenuBarNavigation::Move(int step) {
    const QList<QAction*> actions = bar_.actions();
    const qsizetype count = actions.size();
    selected_ = actions[((actions.indexOf(selected_) + step) % count + count) % count];
    bar_.update();
    TellFocus();
}

void MenuBarNavigation::TellFocus() const {
    if (!QAccessible::isActive()) return;
    if (selected_ != nullptr) {
        QAccessibleEvent event(&bar_, QAccessible::Focus);
        event.setChild(static_cast<int>(bar_.actions().indexOf(selected_)));
        QAccessible::updateAccessibility(&event);
        return;
    }
    // Back to where the keys go, and within it to the part that has them (a cell of the board);
    // not when the window is losing the keyboard to another.
    if (!bar_.window()->isActiveWindow()) return;
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* focused = focus != nullptr ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (focused == nullptr) return;
    if (QAccessibleInterface* inner = focused->focusChild()) focused = inner;
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void MenuBarNavigation::Choose() {
    // Off before the command runs (it may open a box of its own); the keyboard is told back only
    // after it, so that a screen reader hears where the keys go as the command left it, and then
    // what the command says (its news come after the focus).
    QAction* const chosen = selected_;
    selected_ = nullptr;
    bar_.update();
    chosen->trigger();
    if (keyboard_back_) keyboard_back_();
    TellFocus();
}

void BuildMenuBar(QMenuBar& bar, const TMainMenu* menu, int width, QWidget& window, QWidget& client,
                  std::function<void()> keyboard_back) {
    bar.setNativeMenuBar(false);  // in the window, not in a global bar
    auto* navigation = new MenuBarNavigation(bar, window, client, std::move(keyboard_back));  // owned by the bar
    auto* style = new MenuBarStyle(bar, *navigation);
    style->setParent(navigation);  // a widget does not own its style; it goes with what it asks
    bar.setStyle(style);
    if (menu == nullptr) return;
    for (TMenuItem* item : menu->Items()) {
        QString text = QString::fromStdString(item->Caption);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));  // no accelerators
        QAction* action = bar.addAction(text);
        action->setProperty(kAccessibleName, QString::fromStdString(item->AccessibleName));
        // The bar stands for the form's menu: with it goes the connection to the menu's item.
        QObject::connect(action, &QAction::triggered, &bar, [item] { item->Click(); });
    }
    bar.setFont(MenuFont(bar, width));
}
