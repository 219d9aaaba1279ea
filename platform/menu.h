#pragma once

#include <functional>
#include <string>
#include <vector>

class TMenuItem {
public:
    explicit TMenuItem(std::string caption = {}) : Caption(std::move(caption)) {}

    std::string Caption;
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
