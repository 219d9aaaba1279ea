#include "qt_window_fixture.h"

#include <gtest/gtest.h>

namespace {
QtBackend* test_backend = nullptr;
}  // namespace

QtBackend& TestBackend() { return *test_backend; }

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

// Qt's application lives for the whole test run and goes before Qt's own cleanup at exit.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QtBackend backend("life");
    test_backend = &backend;
    const int result = RUN_ALL_TESTS();
    test_backend = nullptr;
    return result;
}
