#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

class TForm;

// The program's application object: its title, its forms, the message loop and the default
// handling of errors raised in event handlers.
class TApplication {
public:
    // Only one exists at a time; it is the one `Application` points to.
    TApplication(Backend& backend, std::string_view executable_path);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    void Initialize() {}

    // Creates a form of the given class, owned by the application; the first one is the main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>(*this);
        reference = form.get();
        form_resets_.push_back([&reference] { reference = nullptr; });
        Adopt(std::move(form));
    }

    // Shows the main form and dispatches events until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    const std::string& Title() const { return title_; }
    Backend& Platform() const { return backend_; }
    TForm* MainForm() const { return main_form_; }

    // What an event handler raised: shown in an error box, then the program goes on.
    void HandleException(const std::exception& error);

private:
    void Adopt(std::unique_ptr<TForm> form);

    Backend& backend_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::function<void()>> form_resets_;  // clear the references when the forms go
    TForm* main_form_ = nullptr;
    bool terminated_ = false;
};

// The application object of the process, while there is one.
extern TApplication* Application;

// The title the form library gives a program: its file name without folder, cut at the first
// full stop, every letter after the first in lower case.
std::string ApplicationTitleFromPath(std::string_view executable_path);

// The text an error box shows for an error message: with a full stop at its end.
std::string ErrorBoxText(std::string_view message);

// Calls an event handler as the message loop does: what it raises goes to the application.
void RaiseEvent(const std::function<void()>& handler);
