// What a screen reader hears of the window, in the player's language, and what the keyboard shows:
// every accessible name and description in one language (English, or Russian under a Russian
// locale) while the captions on the screen stay; the cursor shown as a key gives the board the
// keyboard back; a held Space; the labels' colour under a dark palette.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPalette>

#include <gtest/gtest.h>

#include "qt_window_fixture.h"

namespace {

constexpr int kSetPoints = 3;
constexpr int kStartGame = 0;

// The language of the program's texts for as long as it lives; English again after it.
struct Language {
    explicit Language(const char* locale) { found = TestBackend().UseLanguage(QLocale(QString::fromLatin1(locale))); }
    ~Language() { TestBackend().UseLanguage(QLocale(QLocale::English)); }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;
    bool found = false;
};

bool HasLatin(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}
bool HasCyrillic(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Every name and description in the tree under `root`, with where it was found.
void Walk(QAccessibleInterface* root, const std::string& path, std::vector<std::pair<std::string, QString>>& texts) {
    if (root == nullptr) return;
    const std::string here = path + "/" + std::to_string(root->role());
    texts.emplace_back(here + " name", root->text(QAccessible::Name));
    texts.emplace_back(here + " description", root->text(QAccessible::Description));
    for (int i = 0; i < root->childCount(); ++i) Walk(root->child(i), here + "[" + std::to_string(i) + "]", texts);
}

struct LanguageCase {
    const char* locale;
    bool translated;
    std::function<bool(const QString&)> foreign;  // a letter of the other language
    const char* foreign_name;
    std::vector<std::string> names;  // window, board, cell (4, 2), first entry, caption label, status
};

TEST(SpokenLanguage, EveryNameAndDescriptionIsInThePlayersLanguage) {
    const std::vector<LanguageCase> cases = {
        {"en_US", false, HasCyrillic, "Cyrillic",
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0"}},
        {"en_GB", false, HasCyrillic, "Cyrillic",
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0"}},
        {"de_DE", false, HasCyrillic, "Cyrillic",  // no German file: English
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0"}},
        {"ru_RU", true, HasLatin, "Latin",
         {"Жизнь", "Поле", "Строка 3, столбец 5", "Начать игру", "Поколение:", "Игра идёт, поколение 0"}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.locale);
        const Language language(c.locale);
        EXPECT_EQ(language.found, c.translated);
        QtGameWindow window;
        window.Activate();
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window.Window().Window());
        QAccessibleInterface* client = QAccessible::queryAccessibleInterface(&window.Window().Client());
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(&window.Window().MenuBar());
        // Before Set points, after it, and with the game running, as the board says other things then.
        for (const char* when : {"at start", "after Set points", "running"}) {
            SCOPED_TRACE(when);
            if (std::string(when) == "after Set points") window.Driver().ChooseMenuEntry(kSetPoints);
            if (std::string(when) == "running") window.Driver().ChooseMenuEntry(kStartGame);
            std::vector<std::pair<std::string, QString>> texts;
            Walk(frame, "window", texts);
            ASSERT_GT(texts.size(), 800u * 2);  // the board's cells are in it
            for (const auto& [where, text] : texts) {
                EXPECT_FALSE(c.foreign(text)) << where << " holds a " << c.foreign_name << " letter: "
                                              << text.toStdString();
            }
        }
        const std::vector<std::string> heard = {
            frame->text(QAccessible::Name).toStdString(),
            client->child(0)->text(QAccessible::Name).toStdString(),
            client->child(0)->child(2 * 32 + 4)->text(QAccessible::Name).toStdString(),
            bar->child(0)->text(QAccessible::Name).toStdString(),
            client->child(1)->text(QAccessible::Name).toStdString(),
            client->child(3)->text(QAccessible::Name).toStdString(),
        };
        EXPECT_EQ(heard, c.names);
        EXPECT_FALSE(frame->text(QAccessible::Description).isEmpty());
        // The screen is the same in every language.
        EXPECT_EQ(window.Window().Window().windowTitle().toStdString(), "Form1");
        EXPECT_EQ(window.Window().MenuBar().actions()[0]->text().toStdString(), "    Начать игру       ");
        EXPECT_EQ(window.form->Label1.Caption(), "Поколение:");
    }
}

// A key press as the window system's keyboard sends it, repeated while held.
void SendKey(int key, bool repeat) {
    QWidget* const focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(focus, &press);
    QtDriver::Settle();
}

TEST(HeldKeys, SpaceAndReturnToggleOnceAndTheArrowsRepeat) {
    for (const int key : {Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QtGameWindow window;
        window.Activate();
        window.Driver().ChooseMenuEntry(kSetPoints);
        TapKey(Qt::Key_Down);
        SendKey(key, false);
        for (int i = 0; i < 21; ++i) SendKey(key, true);  // the repeats while it is held: an even number of toggles in all
        EXPECT_EQ(window.form->GameControl().Board.At(0, 0), 1);
        for (int i = 0; i < 5; ++i) SendKey(Qt::Key_Right, i > 0);
        EXPECT_EQ(*window.form->GameControl().Cursor(), (GridCell{5, 0}));
    }
}

TEST(KeyboardFocus, TheCursorShowsWhenAKeyGivesTheBoardTheKeyboard) {
    struct Case {
        const char* how;
        std::function<void(QtGameWindow&)> act;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"Set points chosen with F10, Right x3, Return",
         [](QtGameWindow&) {
             for (const int key : {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) TapKey(key);
         },
         true},
        {"Set points clicked", [](QtGameWindow& w) { w.Driver().ChooseMenuEntry(kSetPoints); }, false},
        {"Set points clicked, then F10 and Escape",
         [](QtGameWindow& w) {
             w.Driver().ChooseMenuEntry(kSetPoints);
             TapKey(Qt::Key_F10);
             TapKey(Qt::Key_Escape);
         },
         true},
        {"Set points clicked, then Tab into the board",
         [](QtGameWindow& w) {
             w.Driver().ChooseMenuEntry(kSetPoints);
             w.Window().Client().clearFocus();
             w.Window().Client().setFocus(Qt::TabFocusReason);
             QtDriver::Settle();
         },
         true},
        {"Set points with keys, then a click on the board",
         [](QtGameWindow& w) {
             for (const int key : {Qt::Key_F10, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}) TapKey(key);
             w.Driver().Press({200, 200});
             w.Driver().Release({200, 200});
         },
         false},
        {"F10 and Escape before Set points", [](QtGameWindow&) { TapKey(Qt::Key_F10); TapKey(Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QtGameWindow window;
        window.Activate();
        c.act(window);
        EXPECT_EQ(window.form->FocusOutline().has_value(), c.shown);
        EXPECT_EQ(window.form->GameControl().Cursor().has_value(), c.shown);
        if (c.shown) {
            // On the screen, and the cell under it has the focus for a screen reader.
            const QImage screen = window.Driver().ScreenImage();
            EXPECT_EQ(PixelAt(screen, 15, 15), 0xFFCC0000u) << "no outline on the top left cell";
            QAccessibleInterface* client = QAccessible::queryAccessibleInterface(&window.Window().Client());
            EXPECT_EQ(client->focusChild(), client->child(0)->child(0));
        }
    }
}

double Luminance(QRgb pixel) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

double Contrast(QRgb a, QRgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(LabelColours, TheCaptionStaysBlackOnSkyBlueUnderADarkPalette) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) dark.setColor(role, QColor(0x2a, 0x2e, 0x32));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, QColor(0xfc, 0xfc, 0xfc));
    QApplication::setPalette(dark);
    {
        QtGameWindow window;
        const QImage screen = window.Driver().ScreenImage();
        const TLabel& caption = window.form->Label1;
        const QRgb sky = screen.pixel(caption.Left() - 2, caption.Top() + caption.Height() / 2);
        // The text's own colour: the pixel in the caption that differs most from the sky blue.
        QRgb ink = sky;
        for (int y = caption.Top(); y < caption.Top() + caption.Height(); ++y) {
            for (int x = caption.Left(); x < caption.Left() + caption.Width(); ++x) {
                if (Contrast(screen.pixel(x, y), sky) > Contrast(ink, sky)) ink = screen.pixel(x, y);
            }
        }
        EXPECT_GE(Contrast(ink, sky), 4.5) << "the caption's ink " << std::hex << ink << " on " << sky;
        EXPECT_EQ(ink | 0xFF000000u, 0xFF000000u) << "the caption is not black";
    }
    QApplication::setPalette(before);
}

}  // namespace
