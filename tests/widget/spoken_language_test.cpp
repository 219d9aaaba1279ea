// What a screen reader hears of the window, in the player's language: every accessible name and
// description in one language (English, or Russian under a Russian locale) while the captions on
// the screen stay.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QLocale>
#include <QMenuBar>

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
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0, none alive"}},
        {"en_GB", false, HasCyrillic, "Cyrillic",
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0, none alive"}},
        {"de_DE", false, HasCyrillic, "Cyrillic",  // no German file: English
         {"Life", "Board", "Row 3, column 5", "Start game", "Generation:", "Running, generation 0, none alive"}},
        {"ru_RU", true, HasLatin, "Latin",
         {"Жизнь", "Поле", "Строка 3, столбец 5", "Начать игру", "Поколение:", "Игра идёт, поколение 0, живых нет"}},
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

}  // namespace
