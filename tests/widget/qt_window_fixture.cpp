#include "qt_window_fixture.h"

#include <QApplication>
#include <QKeyEvent>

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

void QtGameWindow::Activate() const {
    Window().Window().activateWindow();
    QtDriver::Settle();
}

void QtGameWindow::ClickCell(int column, int row) const {
    const PixelRect box = form->GameControl().CellBounds({column, row});
    const TPoint centre{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
    Driver().Press(centre);
    Driver().Release(centre);
    QtDriver::Settle();
}

void TapKey(int key) {
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &event);
    }
    QtDriver::Settle();
}

// Qt's application lives for the whole test run and goes before Qt's own cleanup at exit.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt's offscreen platform, with the options the test was started with where it names them
    // (a screen of another size, see tests/CMakeLists.txt).
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QtBackend backend("life");
    test_backend = &backend;
    const int result = RUN_ALL_TESTS();
    test_backend = nullptr;
    return result;
}
