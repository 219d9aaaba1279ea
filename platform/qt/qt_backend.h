#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/qt/qt_fonts.h"

class QApplication;
class QLocale;
class QTranslator;
class QtTimerService;
class X11ButtonPositions;

// The window system through Qt 6 Widgets.
class QtBackend final : public Backend {
public:
    // Prepares Qt's settings (the screen's scale unrounded) and makes the QApplication. Qt sees
    // the program's name and `qt_arguments`, Qt's own options that the program's command line
    // gave (CommandLine::QtArguments), and nothing else of the command line.
    explicit QtBackend(std::string program_name, std::vector<std::string> qt_arguments = {});
    ~QtBackend() override;

    TimerService& Timers() override { return *timers_; }
    TextExtent MeasureText(const TFont& font, const std::string& text) override;
    void ShowErrorBox(const std::string& title, const std::string& text) override;
    std::unique_ptr<FormBinding> BindForm(TForm& form) override;
    std::string Translate(const char* context, const char* source_text) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;

    // For the developer tool and tests: another clock, and error boxes answered by a function.
    // Null: Qt's own timers again.
    void UseTimers(TimerService* timers);
    std::function<void(const std::string& title, const std::string& text)> AnswerErrorBox;
    // The language the program's texts are said in: its translation for the locale's languages
    // (the first of them that has one), English where none has. The system's locale when the
    // backend is made. True where a translation was found.
    bool UseLanguage(const QLocale& locale);
    // The X11 button events the windows' clicks are read from; the tests hand it their own.
    X11ButtonPositions& ButtonPositions() { return *button_positions_; }

private:
    std::string program_name_;
    std::vector<std::string> qt_arguments_;
    std::vector<char*> qt_argv_;  // the name and the arguments, as QApplication keeps them
    int qt_argc_ = 1;
    std::unique_ptr<QApplication> application_;
    std::unique_ptr<QtTimerService> qt_timers_;
    std::unique_ptr<X11ButtonPositions> button_positions_;
    TimerService* timers_ = nullptr;
    std::unique_ptr<QTranslator> translator_;
    bool translator_installed_ = false;
    QtFonts fonts_;
    bool in_message_loop_ = false;
};
