#pragma once

#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

#include "platform/backend.h"

class QtFormBinding;
class QtTimerService;
class X11ButtonPositions;

// The window system through Qt 6 Widgets.
class QtBackend final : public Backend {
public:
    // Prepares Qt's settings (X11 first, the screen's scale unrounded) and makes the QApplication. The
    // program takes no command line: Qt sees only the program's name, so no argument can choose
    // its plugins or platform.
    explicit QtBackend(std::string program_name);
    ~QtBackend() override;

    TimerService& Timers() override { return *timers_; }
    TextExtent MeasureText(const TFont& font, const std::string& text) override;
    void ShowErrorBox(const std::string& title, const std::string& text) override;
    std::unique_ptr<FormBinding> BindForm(TForm& form) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;

    // For the developer tool and tests: another clock, and error boxes answered by a function.
    // Null: Qt's own timers again.
    void UseTimers(TimerService* timers);
    std::function<void(const std::string& title, const std::string& text)> AnswerErrorBox;

    // The window of a form made by this backend, or null.
    QtFormBinding* WindowOf(const TForm& form) const;
    void Forget(const QtFormBinding& binding);

    // The device pixels of the X11 button events, for windows on a scaled screen.
    const X11ButtonPositions& ButtonPositions() const { return *button_positions_; }

    static QFont ToQFont(const TFont& font);

    // A form font as Qt has it, looked up once: finding a font costs far more than using it,
    // and labels are measured on every tick and painted on every repaint.
    struct CachedFont {
        QFont Font;
        QFontMetrics Metrics;
    };
    const CachedFont& FontFor(const TFont& font);

private:
    std::string program_name_;
    std::vector<char*> qt_argv_;
    int qt_argc_ = 1;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtTimerService> qt_timers_;
    std::unique_ptr<X11ButtonPositions> button_positions_;
    TimerService* timers_ = nullptr;
    std::vector<QtFormBinding*> bindings_;
    std::map<std::tuple<std::string, int, bool>, CachedFont> fonts_;
    bool in_message_loop_ = false;
};
