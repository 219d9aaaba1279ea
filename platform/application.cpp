/*
 * Owns the forms, runs the message loop and turns exceptions from event handlers into error boxes.
 * RaiseEvent passes an exception to HandleException through the global pointer; while a form is
 * being made its text is held, and Run shows it after the main form.
 */
#include "platform/application.h"

#include <cctype>
#include <stdexcept>

#include "platform/form.h"

TApplication* Application = nullptr;

TApplication::TApplication(Backend& backend, std::string_view executable_path)
    : backend_(backend), title_(ApplicationTitleFromPath(executable_path)) {
    if (Application != nullptr) throw std::logic_error("one application object at a time");
    Application = this;
}

TApplication::~TApplication() {
    // Callers' pointers are nulled before the forms are destroyed, so none is left dangling.
    for (const auto& reset : form_resets_) reset();
    forms_.clear();
    Application = nullptr;
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    TForm& created = *form;
    forms_.push_back(std::move(form));
    if (main_form_ == nullptr) main_form_ = &created;
    created.CreateHandle();
}

void TApplication::Run() {
    if (main_form_ == nullptr || terminated_) return;
    main_form_->Show();
    ShowHeldErrors();
    // Checked again because a handler run during Show or an error box may have called Terminate.
    if (!terminated_) backend_.RunMessageLoop();
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    backend_.QuitMessageLoop();
}

void TApplication::HandleException(const std::exception& error) {
    if (forms_being_made_ > 0) {
        held_errors_.push_back(ErrorBoxText(error.what()));
        return;
    }
    ShowHeldErrors();
    backend_.ShowErrorBox(title_, ErrorBoxText(error.what()));
}

void TApplication::ShowHeldErrors() {
    // Taken first: a box's own loop may run handlers that report more.
    const std::vector<std::string> held = std::move(held_errors_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    held_errors_.clear();
    for (const std::string& text : held) backend_.ShowErrorBox(title_, text);
}

std::string ApplicationTitleFromPath(std::string_view executable_path) {
    const std::size_t slash = executable_path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? executable_path : executable_path.substr(slash + 1);
    // With no full stop, find gives npos and the whole name stays; "/opt/LIFE.v2" ends up as
    // "Life".
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

std::string ErrorBoxText(std::string_view message) {
    // As the form library does: a full stop after any last character above it.
    std::string text(message);
    // "Failed" gains a full stop, while "Failed!" stays as it is because '!' sorts below it. The
    // cast makes bytes above 127 count as high, not negative.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void RaiseEvent(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& error) {
        // With no application object to show the error, it goes on to the caller. Exceptions not
        // derived from std::exception are not caught here at all.
        if (Application == nullptr) throw;
        Application->HandleException(error);
    }
}
