#pragma once

#include <functional>

#include <QObject>

class QAction;
class QMenuBar;
class QWidget;
class TMainMenu;

// Keyboard navigation of the menu bar, as the program's users know it: F10, or Alt pressed and
// released by itself, starts it with the first entry highlighted; Left and Right move the
// highlight along the bar, round from one end to the other; Return or Space chooses the entry,
// and Escape, F10 or Alt again leave without choosing, as do a click and the window losing focus.
// The captions have no accelerators, so no letter keys. Qt's own Alt navigation is turned off
// (it does not show the entry it is on, and knows no F10); this one takes its place, and tells
// assistive technologies of each entry it moves to as Qt's does (an accessibility focus event).
class MenuBarNavigation final : public QObject {
public:
    // Watches the window's keys and the clicks on the window, its bar and its client area.
    // `keyboard_back` is called when a key leaves the bar (after the chosen entry's command).
    MenuBarNavigation(QMenuBar& bar, QWidget& window, QWidget& client, std::function<void()> keyboard_back);
    // The entry highlighted by the navigation; none while it is not on.
    QAction* Selected() const { return selected_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void Start();
    enum class How { ByKey, Otherwise };
    void Leave(How how);
    void Move(int step);
    void Choose();
    // The entry highlighted now has the accessibility focus; with none, the window's focus has it back.
    void TellFocus() const;

    QMenuBar& bar_;
    QAction* selected_ = nullptr;  // one of the bar's own; not while the navigation is off
    bool alt_alone_ = false;  // Alt is down, and nothing else has happened since it went down
    std::function<void()> keyboard_back_;
};

// Fills a window's menu bar with the menu's entries, each choosing its item, in the system's menu
// font, and gives it the keyboard navigation above. The window and its client area are watched
// for the keys and clicks that start and end the navigation; `keyboard_back` is told when a key
// leaves the bar.
void BuildMenuBar(QMenuBar& bar, const TMainMenu* menu, int width, QWidget& window, QWidget& client,
                  std::function<void()> keyboard_back = {});

// The property of a bar's entry (its QAction) that holds its item's accessible name.
inline constexpr char kMenuEntryAccessibleName[] = "lifeAccessibleName";
