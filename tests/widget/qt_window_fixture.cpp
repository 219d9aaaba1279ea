#include "qt_window_fixture.h"

#include <gtest/gtest.h>

namespace {
int argc = 1;
char program[] = "life";
char* argv[] = {program, nullptr};
}  // namespace

QtBackend& TestBackend() {
    static QtBackend* backend = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QtBackend instance(argc, argv);
        return &instance;
    }();
    return *backend;
}

QtGameWindow::QtGameWindow() {
    TestBackend().UseTimers(&clock);
    application.CreateForm(form);
    form->Show();  // the tests drive the event loop themselves
    QtDriver::Settle();
}

QtGameWindow::~QtGameWindow() {
    TestBackend().AnswerErrorBox = nullptr;
    TestBackend().UseTimers(nullptr);
}
