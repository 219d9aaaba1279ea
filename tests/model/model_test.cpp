// The game window on the stand-in window system driven by random events side by side with its
// model, compared after every event.
// Replay one run: LIFE_MODEL_SEED=<seed> [LIFE_MODEL_EVENTS=<count>] ./model_test
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game_fixture.h"
#include "side_by_side.h"

namespace {

constexpr std::uint64_t kDefaultSeeds[] = {1, 20250101, 777};
constexpr int kDefaultEvents = 5000;
constexpr int kPictureEvery = 50;

TMouseButton ToForm(model::Button button) {
    return button == model::Button::Left ? TMouseButton::Left
           : button == model::Button::Right ? TMouseButton::Right
                                            : TMouseButton::Middle;
}

// The form gets the window system's events straight, as the stand-in window system passes them on.
class StandInWindow final : public model::WindowUnderTest {
public:
    void Apply(const model::Step& s) override {
        using What = model::Step::What;
        switch (s.what) {
            case What::Menu: window_.Choose(s.entry); break;
            case What::Press: window_.form->MouseDown(ToForm(s.button), {s.x, s.y}, s.double_click); break;
            case What::Release: window_.form->MouseUp(ToForm(s.button), {s.x, s.y}); break;
            case What::Wait: window_.Clock().Advance(s.ms); break;
            case What::Refuse: window_.Clock().SetRefusing(s.refusing); break;
            case What::Expose:
            case What::Maximize:
            case What::Restore: ADD_FAILURE() << "the stand-in window system shows no window"; break;
        }
    }

    std::pair<int, int> ClientSize() const override {
        return {window_.form->ClientWidth(), window_.form->ClientHeight()};
    }

    std::string StateDifferences(const model::Game& game) override {
        std::vector<model::ErrorBox> shown;
        for (const HeadlessBackend::ErrorBox& box : window_.backend.ErrorBoxes()) shown.push_back({box.Title, box.Text});
        model::Differences d;
        d.Add(model::FormDifferences(*window_.form, window_.Clock(), window_.application, shown, game));
        d.Check("quit requests", window_.backend.QuitRequests(), game.Terminated ? 1 : 0);
        return d.Text();
    }

    std::string PictureDifferences(const model::Game& game) override {
        const Surface& picture = window_.form->ClientSurface();
        return model::PictureDifferences(picture.Width(), picture.Height(),
                                         [&picture](int y) { return picture.Row(y); }, game);
    }

private:
    GameWindow window_;
};

const model::Variant kStandIn{
    .program = "model_test",
    .mix = {},
    .measure = model::StandInMeasure,
    .make_window = [] { return std::make_unique<StandInWindow>(); },
    .seeds = kDefaultSeeds,
    .events = kDefaultEvents,
    .picture_every = kPictureEvery,
};

class GameModel : public ::testing::TestWithParam<int> {};

TEST_P(GameModel, AgreesUnderRandomEvents) { model::CheckSeed(kStandIn, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, GameModel, ::testing::Range(0, static_cast<int>(std::size(kDefaultSeeds))),
                         [](const ::testing::TestParamInfo<int>& run) { return "Run" + std::to_string(run.param); });

}  // namespace
