// The application object, labels and the scaling of a form for its screen.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/label.h"
#include "platform/scaling.h"

namespace {

TEST(Application, TitleFromTheExecutablesName) {
    const std::pair<const char*, const char*> cases[] = {
        {"life", "life"},          {"/usr/games/life", "life"}, {"./build/LIFE.EXE", "Life"},
        {"Game.of.life", "Game"},  {"MyGAME", "Mygame"},        {"/opt/x.y/Life2", "Life2"},
        {"Игра", "Игра"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitleFromPath(path), title) << path;
}

TEST(Application, ErrorTextGetsAFullStop) {
    EXPECT_EQ(ErrorBoxText("Not enough timers available"), "Not enough timers available.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(Application, AnErrorInAMenuHandlerIsShownAndTheProgramGoesOn) {
    HeadlessBackend backend;
    TApplication application(backend, "/usr/games/life");
    TMenuItem item("x");
    item.OnClick = [] { throw std::runtime_error("Out of paper"); };
    item.Click();
    item.Click();
    ASSERT_EQ(backend.ErrorBoxes().size(), 2u);
    EXPECT_EQ(backend.ErrorBoxes()[1], (HeadlessBackend::ErrorBox{"life", "Out of paper."}));
    EXPECT_FALSE(application.Terminated());
}

TEST(Application, OneAtATimeAndTheFormReferenceIsClearedWithIt) {
    HeadlessBackend backend;
    TForm1* form = nullptr;
    {
        TApplication application(backend, "life");
        EXPECT_THROW(TApplication(backend, "again"), std::logic_error);
        application.CreateForm(form);
        EXPECT_EQ(application.MainForm(), form);
    }
    EXPECT_EQ(form, nullptr);
}

TEST(TLabel, SizesItselfToItsText) {
    GameWindow window;
    TLabel& label = window.form->Labelpok;
    constexpr int advance = HeadlessBackend::kCharacterAdvance;
    EXPECT_EQ(label.Width(), advance);  // empty: measured as one blank
    EXPECT_EQ(label.Height(), 22);
    label.SetCaption("123");
    EXPECT_EQ(label.Width(), 3 * advance);
    EXPECT_EQ(label.Left(), 320);
    label.SetCaption("");
    EXPECT_EQ(label.Width(), advance);
    EXPECT_EQ(window.form->Label1.Width(), 10 * advance);  // "Поколение:" has ten characters
}

TEST(Scaling, MulDivRoundsToTheNearest) {
    EXPECT_EQ(MulDiv(677, 15, 13), 781);
    EXPECT_EQ(MulDiv(-11, 120, 96), -14);
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Scaling, AFormOnAScreenOfOtherPixelsPerInch) {
    struct Case {
        int pixels_per_inch;
        int width, height, label_left, label_top, label_font;
    };
    // The stand-in measures a line as the font's height plus a tenth: -11 gives 12 at 96.
    const Case cases[] = {
        {96, 677, 545, 224, 520, -20},
        {120, 846, 681, 280, 650, -25},   // font -14, 15 high: all by 15 / 12
        {144, 1016, 818, 336, 780, -30},  // font -17, 18 high: all by 18 / 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels_per_inch);
        HeadlessBackend backend;
        backend.SetScreenPixelsPerInch(c.pixels_per_inch);
        TApplication application(backend, "life");
        TForm1* form = nullptr;
        application.CreateForm(form);
        EXPECT_EQ(form->ClientWidth(), c.width);
        EXPECT_EQ(form->ClientHeight(), c.height);
        EXPECT_EQ(form->ClientSurface().Width(), form->ClientWidth());
        EXPECT_EQ(form->Label1.Left(), c.label_left);
        EXPECT_EQ(form->Label1.Top(), c.label_top);
        EXPECT_EQ(form->Label1.Font().Height, c.label_font);
    }
}

}  // namespace
