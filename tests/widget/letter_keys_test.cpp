// The letter keys G and R as the window system hands them to Qt in each keyboard layout: by their
// letter in a layout with Latin letters, wherever the layout puts them, and by their place (the
// keys of G and R on a US keyboard) in a layout without, such as Russian, where those keys give
// П and К. Each key event carries what X's keyboard gives Qt: the key, its text, the key's X
// keycode (Qt's native scan code) and its keysym (Qt's native virtual key).
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "platform/qt/accessibility/events.h"
#include "qt_window_fixture.h"

namespace {

constexpr int kSetPoints = 3;

// X's keycodes (evdev) of the keys that carry G, R, U and A on a US keyboard.
constexpr quint32 kKeyG = 42;
constexpr quint32 kKeyR = 27;
constexpr quint32 kKeyU = 30;
constexpr quint32 kKeyA = 38;
constexpr quint32 kKeyN = 57;

struct LetterKey {
    const char* layout_and_letter;
    int qt_key;
    quint32 keycode;
    quint32 keysym;
    const char* text;
    Qt::KeyboardModifiers modifiers;
    const char* said;  // what the news then says; "" for nothing said
};

void Press(const LetterKey& key) {
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key.qt_key, key.modifiers, key.keycode, key.keysym, 0, QString::fromUtf8(key.text));
        QApplication::sendEvent(focus, &event);
    }
    QtDriver::Settle();
}

TEST(LetterKeys, GAndRByTheirLetterOrWhereALayoutWithoutLatinLettersHasThem) {
    constexpr const char* kStatus = "Not started, generation 0, none alive";
    constexpr const char* kRow = "Row 1, all dead";
    constexpr const char* kNoLiveCell = "No live cell.";
    const std::vector<LetterKey> keys = {
        {"US g", Qt::Key_G, kKeyG, 0x67, "g", Qt::NoModifier, kStatus},
        {"US Shift+G", Qt::Key_G, kKeyG, 0x47, "G", Qt::ShiftModifier, ""},
        {"US r", Qt::Key_R, kKeyR, 0x72, "r", Qt::NoModifier, kRow},
        {"Dvorak g, on the US u key", Qt::Key_G, kKeyU, 0x67, "g", Qt::NoModifier, kStatus},
        {"Dvorak i, on the US g key", Qt::Key_I, kKeyG, 0x69, "i", Qt::NoModifier, ""},
        {"Russian п, on the US g key", 0x041F, kKeyG, 0x6D0, "п", Qt::NoModifier, kStatus},
        {"Russian к, on the US r key", 0x041A, kKeyR, 0x6CB, "к", Qt::NoModifier, kRow},
        {"Russian ф, on the US a key", 0x0424, kKeyA, 0x6C6, "ф", Qt::NoModifier, ""},
        {"Russian Ctrl+п", 0x041F, kKeyG, 0x6D0, "", Qt::ControlModifier, ""},
        {"Russian г, on the US u key", 0x0413, kKeyU, 0x6C7, "г", Qt::NoModifier, ""},
        // N and Shift+N (Т in a Russian layout), on a board with no live cell.
        {"US n", Qt::Key_N, kKeyN, 0x6E, "n", Qt::NoModifier, kNoLiveCell},
        {"US Shift+N", Qt::Key_N, kKeyN, 0x4E, "N", Qt::ShiftModifier, kNoLiveCell},
        {"US Ctrl+N", Qt::Key_N, kKeyN, 0x6E, "", Qt::ControlModifier, ""},
        {"Russian т, on the US n key", 0x0422, kKeyN, 0x6D4, "т", Qt::NoModifier, kNoLiveCell},
        {"Russian Shift+Т, on the US n key", 0x0422, kKeyN, 0x6F4, "Т", Qt::ShiftModifier, kNoLiveCell},
    };
    for (const LetterKey& key : keys) {
        SCOPED_TRACE(key.layout_and_letter);
        QtGameWindow window;
        window.Activate();
        window.Driver().ChooseMenuEntry(kSetPoints);
        TapKey(Qt::Key_Down);  // the cursor on row 1
        std::vector<std::string> said;
        const AccessibilityWatch watch([&said](QAccessibleEvent& event) {
            // The news' words, in the static text inside it.
            if (event.type() == QAccessible::ObjectShow) {
                said.push_back(event.accessibleInterface()->child(0)->text(QAccessible::Name).toStdString());
            }
        });
        Press(key);
        if (std::string(key.said).empty()) {
            EXPECT_TRUE(said.empty()) << "said " << (said.empty() ? "" : said.front());
        } else {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said.front(), key.said);
        }
    }
}

}  // namespace
