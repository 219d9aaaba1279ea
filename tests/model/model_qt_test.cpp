// The game window with its Qt binding on Qt's offscreen platform driven by random events side by
// side with its model: the menu bar clicked, mouse buttons on the client area, time on a virtual
// clock, the window exposed, maximized and restored. What is compared is the screen image of the
// client area, the labels' text aside.
// Replay one run: LIFE_MODEL_SEED=<seed> [LIFE_MODEL_EVENTS=<count>] ./model_qt_test
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include "qt_drive.h"
#include "qt_window_fixture.h"
#include "side_by_side.h"

namespace {

constexpr std::uint64_t kDefaultSeeds[] = {1, 20250101, 777};
constexpr int kDefaultEvents = 4000;
constexpr int kScreenEvery = 1;

// The labels' font as Qt gives it: Times New Roman at 20 pixels.
model::TextSize MeasureWithQt(const std::string& text, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(20);
    font.setItalic(italic);
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Pixels in the box that are not the form's colour.
int Ink(const QImage& image, const model::Box& box) {
    const int right = std::min(box.Right, image.width());
    const int bottom = std::min(box.Bottom, image.height());
    int ink = 0;
    for (int y = box.Top; y < bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = box.Left; x < right; ++x) {
            if ((row[x] | 0xFF000000u) != model::kSkyBlue) ++ink;
        }
    }
    return ink;
}

// The client area as it would be painted now, from the form's surface and labels.
QImage PaintedAfresh(ClientArea& client) {
    QImage image(client.size(), QImage::Format_RGB32);
    client.render(&image);
    return image;
}

// The first pixel where the screen differs from the client area painted afresh, or empty.
std::string StaleDifferences(const QImage& on_screen, const QImage& painted) {
    if (on_screen.size() != painted.size()) {
        return "  on the screen: " + SizeText(on_screen.width(), on_screen.height()) + ", the client area " +
               SizeText(painted.width(), painted.height()) + '\n';
    }
    const int width = painted.width();
    const int height = painted.height();
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        const auto* seen = reinterpret_cast<const QRgb*>(on_screen.constScanLine(y));
        const auto* fresh = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        if (std::equal(seen, seen + width, fresh)) continue;
        for (int x = 0; x < width; ++x) {
            if ((seen[x] | 0xFF000000u) == (fresh[x] | 0xFF000000u)) continue;
            if (differing++ == 0) {
                first = "  on the screen, not painted again: first pixel (" + std::to_string(x) + ", " +
                        std::to_string(y) + ") " + model::RgbText(seen[x] | 0xFF000000u) + ", painted afresh " +
                        model::RgbText(fresh[x] | 0xFF000000u);
            }
        }
    }
    return differing == 0 ? std::string() : first + "; " + std::to_string(differing) + " pixels differ\n";
}

// Everything goes through Qt's widgets as a user's input would: the menu bar, the client area,
// the window's state; error boxes are answered at once and recorded.
class QtUnderTest final : public model::WindowUnderTest {
public:
    QtUnderTest() {
        TestBackend().AnswerErrorBox = [this](const std::string& title, const std::string& text) {
            shown_.push_back({title, text});
        };
    }

    void Apply(const script::Command& command) override { script::Apply(command, window_.Window(), window_.clock); }

    std::pair<int, int> ClientSize() const override {
        const QSize size = window_.Window().Client().size();
        return {size.width(), size.height()};
    }

    std::string StateDifferences(const model::Game& game) override {
        model::Differences d;
        d.Add(model::FormDifferences(*window_.form, window_.clock, window_.application, shown_, game));
        const auto [width, height] = ClientSize();
        d.Check("client area", SizeText(width, height), SizeText(game.ClientWidth, game.ClientHeight));
        const bool maximized = (window_.Window().Window().windowState() & Qt::WindowMaximized) != 0;
        d.Check("maximized", maximized, game.Maximized);
        if (game.Maximized && (width <= model::kClientWidth || height <= model::kClientHeight)) {
            d.Add("  maximized, the client area is no larger than designed: " + SizeText(width, height) + '\n');
        }
        return d.Text();
    }

    std::string ScreenDifferences(const model::Game& game) override {
        const QImage screen = window_.Driver().ScreenImage();
        if (screen.format() != QImage::Format_RGB32) return "  screen image not in 32-bit RGB\n";
        // The labels are drawn with the system's fonts, which the model does not render.
        const model::Box caption = game.Label1Box();
        const model::Box number = game.LabelpokBox();
        std::string differences = model::ImageDifferences(
            screen.width(), screen.height(),
            [&screen](int y) { return reinterpret_cast<const std::uint32_t*>(screen.constScanLine(y)); }, game,
            {caption, number});
        if (!differences.empty()) return differences;
        // They show their text, on the form's colour: a blank shows nothing.
        model::Differences d;
        d.Check("Label1 shows its text", Ink(screen, caption) > 0, true);
        d.Check("Labelpok shows its text", Ink(screen, number) > 0, !game.Caption.empty());
        // The labels' text as they would be painted now: a caption not repainted shows here.
        d.Add(StaleDifferences(screen, PaintedAfresh(window_.Window().Client())));
        return d.Text();
    }

private:
    std::vector<model::ErrorBox> shown_;  // outlives the window, whose end may still report
    QtGameWindow window_;
};

const model::Variant kQt{
    .program = "model_qt_test",
    .mix =
        {
            .presses_outside = false,
            .expose_per_mille = 30,
            .maximize_per_mille = 8,
            .restore_per_mille = 250,
        },
    .measure = MeasureWithQt,
    .make_window = [] { return std::make_unique<QtUnderTest>(); },
    .seeds = kDefaultSeeds,
    .events = kDefaultEvents,
    .screen_every = kScreenEvery,
};

class GameModelOnQt : public ::testing::TestWithParam<int> {};

TEST_P(GameModelOnQt, AgreesUnderRandomEvents) { model::CheckSeed(kQt, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Seeds, GameModelOnQt, ::testing::Range(0, static_cast<int>(std::size(kDefaultSeeds))),
                         [](const ::testing::TestParamInfo<int>& run) { return "Run" + std::to_string(run.param); });

}  // namespace
