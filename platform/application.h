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
    // What the form reports while it is made is shown once the main form is on the screen; what
    // its making raises leaves no form and is raised to the caller.
    template <class Form>
    void CreateForm(Form*& reference) {
        std::unique_ptr<Form> form;
        {
            const Making making(forms_being_made_);
            form = std::make_unique<Form>(*this);
        }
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

    // What an event handler raised: shown in an error box, then the program goes on. While a
    // form is being made the box waits until the main form is shown (Run), so that the window is
    // there with it; any that still wait are shown before this one.
    void HandleException(const std::exception& error);

private:
    // Counts a form as being made for as long as it lives.
    class Making {
    public:
        explicit Making(int& count) : count_(count) { ++count_; }
        ~Making() { --count_; }
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;

    private:
        int& count_;
    };

    void Adopt(std::unique_ptr<TForm> form);
    void ShowHeldErrors();

    Backend& backend_;
    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    std::vector<std::function<void()>> form_resets_;  // clear the references when the forms go
    TForm* main_form_ = nullptr;
    bool terminated_ = false;
    int forms_being_made_ = 0;
    std::vector<std::string> held_errors_;  // the texts of boxes that wait for the main form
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
