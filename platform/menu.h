#pragma once

#include <functional>
#include <string>
#include <vector>

class TMenuItem {
public:
    explicit TMenuItem(std::string caption = {}) : Caption(std::move(caption)) {}

    std::string Caption;
    // What a screen reader calls the entry, in the player's language; the caption without the
    // blanks that pad it where empty.
    std::string AccessibleName;
    std::function<void()> OnClick;

    // The user chose the entry.
    void Click();
};

class TMainMenu {
public:
    void Add(TMenuItem& item) { items_.push_back(&item); }
    const std::vector<TMenuItem*>& Items() const { return items_; }

private:
    std::vector<TMenuItem*> items_;  // owned by the form, like the menu itself
};
