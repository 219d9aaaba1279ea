// The application object, labels and where the window goes on its screen.
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "platform/label.h"
#include "platform/placement.h"
#include "platform/timer.h"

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

// A form whose making asks for a timer and then fails.
class FormThatCannotBeMade : public TForm {
public:
    explicit FormThatCannotBeMade(TApplication& application) : TForm(application), timer_(application.Platform().Timers()) {
        timer_.SetOnTimer([] {});
        throw std::runtime_error("No room for the window");
    }

private:
    TTimer timer_;
};

TEST(Application, WhatFormsReportAsTheyAreMadeIsShownOnceTheMainFormIsShown) {
    HeadlessBackend backend;
    TForm1* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application(backend, "/usr/games/life");
    backend.Clock().SetRefusing(true);
    application.CreateForm(form);
    EXPECT_TRUE(backend.ErrorBoxes().empty());
    application.Run();
    const std::vector<HeadlessBackend::ErrorBox> no_timers{{"life", "Not enough timers available."}};
    EXPECT_EQ(backend.ErrorBoxes(), no_timers);
    application.Run();  // shown once only
    EXPECT_EQ(backend.ErrorBoxes(), no_timers);
}

TEST(Application, AnErrorReportedBeforeTheMainFormIsShownComesAfterTheHeldOnes) {
    HeadlessBackend backend;
    TForm1* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application(backend, "/usr/games/life");
    backend.Clock().SetRefusing(true);
    application.CreateForm(form);
    TMenuItem item("x");
    item.OnClick = [] { throw std::runtime_error("Out of paper"); };
    item.Click();
    const std::vector<HeadlessBackend::ErrorBox> in_order{{"life", "Not enough timers available."},
                                                          {"life", "Out of paper."}};
    EXPECT_EQ(backend.ErrorBoxes(), in_order);
    application.Run();
    EXPECT_EQ(backend.ErrorBoxes(), in_order);
}

TEST(Application, AFormThatCannotBeMadeRaisesItsErrorAndLeavesNoForm) {
    // What the program's main block's last handler then does: shows what the form reported
    // before it failed, then the error itself.
    HeadlessBackend backend;
    FormThatCannotBeMade* form = nullptr;  // before the application, which clears it when the form goes
    TApplication application(backend, "/usr/games/life");
    backend.Clock().SetRefusing(true);
    try {
        application.CreateForm(form);
        FAIL() << "no error raised";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No room for the window");
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(application.MainForm(), nullptr);
        EXPECT_TRUE(backend.ErrorBoxes().empty());
        application.HandleException(error);
    }
    const std::vector<HeadlessBackend::ErrorBox> expected{{"life", "Not enough timers available."},
                                                          {"life", "No room for the window."}};
    EXPECT_EQ(backend.ErrorBoxes(), expected);
    application.Run();  // no main form: nothing shown, nothing run
    EXPECT_EQ(backend.ErrorBoxes(), expected);
}

// A window system that measures text by its font (italics a pixel wider a character) and keeps
// what the form asks it to show anew.
class MeasuringBackend final : public Backend {
public:
    TimerService& Timers() override { return clock_; }
    TextExtent MeasureText(const TFont& font, const std::string& text) override {
        measured.push_back(text);
        const int height = std::abs(font.Height);
        return {static_cast<int>(text.size()) * (height / 2 + (font.Italic ? 1 : 0)), height + 3};
    }
    void ShowErrorBox(const std::string&, const std::string&) override {}
    std::unique_ptr<FormBinding> BindForm(TForm&) override { return std::make_unique<Binding>(shown_anew); }
    void RunMessageLoop() override {}
    void QuitMessageLoop() override {}

    std::vector<std::string> measured;
    std::vector<PixelRect> shown_anew;

private:
    struct Binding final : FormBinding {
        explicit Binding(std::vector<PixelRect>& shown) : shown_anew(shown) {}
        void Show() override {}
        void Invalidate(const PixelRect& area) override { shown_anew.push_back(area); }
        void Drawn() override {}
        std::vector<PixelRect>& shown_anew;
    };
    VirtualClock clock_;
};

TEST(TLabel, SizesItselfToItsTextInItsFontAndRepaintsWhereTheTextWas) {
    MeasuringBackend backend;
    TForm1* form = nullptr;
    TApplication application(backend, "life");
    application.CreateForm(form);
    // Times New Roman at 20 pixels: 10 a byte, 11 in the caption's italics, lines 23 high.
    EXPECT_EQ(form->Label1.Bounds(), (PixelRect{224, 520, 224 + 11 * 19, 543}));  // "Поколение:" is 19 bytes
    EXPECT_EQ(form->Labelpok.Bounds(), (PixelRect{320, 520, 330, 543}));  // empty: measured as one blank

    TLabel& label = form->Labelpok;
    backend.shown_anew.clear();
    label.SetCaption("12345");
    EXPECT_EQ(label.Bounds(), (PixelRect{320, 520, 370, 543}));
    label.SetCaption("9");  // what the longer text covered is shown anew too, or its digits stay
    EXPECT_EQ(label.Bounds(), (PixelRect{320, 520, 330, 543}));
    label.SetCaption("");
    EXPECT_EQ(label.Bounds(), (PixelRect{320, 520, 330, 543}));
    EXPECT_EQ(backend.shown_anew, (std::vector<PixelRect>{{320, 520, 370, 543}, {320, 520, 370, 543}, {320, 520, 330, 543}}));

    backend.measured.clear();
    backend.shown_anew.clear();
    label.SetCaption("");  // the same text: nothing to measure or show
    EXPECT_TRUE(backend.measured.empty());
    EXPECT_TRUE(backend.shown_anew.empty());
}

TEST(Placement, TheDesignedPlaceUnlessTheWindowWouldLeaveTheWorkArea) {
    struct Case {
        const char* screen;
        PixelRect window, work_area;
        TPoint placed;
    };
    // The window as the tests see it: 677 x 567 without a frame, 687 x 592 in openbox's.
    const Case cases[] = {
        {"1280x1024, no frame: as designed", {378, 247, 1055, 814}, {0, 0, 1280, 1024}, {378, 247}},
        {"1280x1024, framed: as designed", {378, 247, 1065, 839}, {0, 0, 1280, 1024}, {378, 247}},
        {"exactly fits at the bottom right", {378, 247, 1065, 839}, {0, 0, 1065, 839}, {378, 247}},
        {"1366x768: up, not sideways", {378, 247, 1065, 839}, {0, 0, 1366, 768}, {378, 176}},
        {"1024x768: up and left", {378, 247, 1065, 839}, {0, 0, 1024, 768}, {337, 176}},
        {"1366x768 under a 30 px bottom panel", {378, 247, 1055, 814}, {0, 0, 1366, 738}, {378, 171}},
        {"a top and a left panel, window above them", {10, 5, 697, 597}, {40, 30, 1366, 768}, {40, 30}},
        {"too tall: top kept at the area's top", {378, 247, 1065, 839}, {0, 24, 1024, 600}, {337, 24}},
        {"too wide and too tall: top-left at the area's", {378, 247, 1065, 839}, {0, 0, 640, 480}, {0, 0}},
        {"a second screen to the right", {378, 247, 1065, 839}, {1280, 0, 2304, 768}, {1280, 176}},
        {"nothing known of the screen", {378, 247, 1065, 839}, {}, {378, 247}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const PixelRect placed = PlaceInWorkArea(c.window, c.work_area);
        EXPECT_EQ(placed.Left, c.placed.X);
        EXPECT_EQ(placed.Top, c.placed.Y);
        EXPECT_EQ(placed.Width(), c.window.Width());
        EXPECT_EQ(placed.Height(), c.window.Height());
    }
}

}  // namespace
