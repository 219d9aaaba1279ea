#include "platform/qt/menu_bar.h"

#include <utility>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "platform/menu.h"
#include "platform/qt/accessibility/events.h"

namespace {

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

}  // namespace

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
    if (!AccessibilityHeard()) return;
    if (selected_ != nullptr) {
        QAccessibleEvent event(&bar_, QAccessible::Focus);
        event.setChild(static_cast<int>(bar_.actions().indexOf(selected_)));
        TellAccessibility(event);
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
    TellAccessibility(event);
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
        action->setProperty(kMenuEntryAccessibleName, QString::fromStdString(item->AccessibleName));
        // The bar stands for the form's menu: with it goes the connection to the menu's item.
        QObject::connect(action, &QAction::triggered, &bar, [item] { item->Click(); });
    }
    bar.setFont(MenuFont(bar, width));
}
