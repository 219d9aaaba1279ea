#pragma once

// A small model of the game window, written from how the game behaves and sharing no code with
// it: flags, counter, timer, board, error boxes, the generation label and the expected picture.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace model {

inline constexpr int kColumns = 32;
inline constexpr int kRows = 25;
inline constexpr int kClientWidth = 677;
inline constexpr int kClientHeight = 545;
inline constexpr int kDiscSize = 18;

inline constexpr char kTitle[] = "life";
inline constexpr char kNoTimerText[] = "Not enough timers available.";

using Rgb = std::uint32_t;  // 0xFFRRGGBB
inline constexpr Rgb kBlack = 0xFF000000u;
inline constexpr Rgb kWhite = 0xFFFFFFFFu;
inline constexpr Rgb kSkyBlue = 0xFFA6CAF0u;

enum class Button { Left, Right, Middle };

struct TimerState {
    bool Enabled = true;
    int Interval = 1000;
    bool Running = true;      // its handler is bound when the window is made, at clock 0
    std::int64_t Due = 1000;  // the next tick, while running
};

struct Disc {
    Rgb Pen = kBlack;
    Rgb Brush = kWhite;
};

struct ErrorBox {
    std::string Title;
    std::string Text;
};

// Right and bottom exclusive.
struct Box {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

struct TextSize {
    int Width = 0;
    int Height = 0;
};

// How the window system measures a label's text. The labels are in Times New Roman at 20 pixels,
// the caption in italics.
using TextMeasure = std::function<TextSize(const std::string& text, bool italic)>;

// The stand-in window system's measure: 10 pixels a character, a line of a 20 px font 22 high.
TextSize StandInMeasure(const std::string& text, bool italic);

// What happened, for the run's summary.
struct Tally {
    int Clicks = 0;        // clicks the form raised
    int Toggles = 0;       // of them, the ones that changed a cell
    int LabelPresses = 0;  // left presses swallowed by a label
    int Steps = 0;         // generations computed
    int IdleTicks = 0;     // ticks before the game was started
    int TickRefusals = 0;  // generations whose new interval found no timer
    int Maximized = 0;     // times the window was maximized
};

class Game {
public:
    explicit Game(TextMeasure measure = StandInMeasure) : measure_(std::move(measure)) {}

    void Choose(int entry);  // menu entries N1 ... N6
    void Press(Button button, int x, int y, bool double_click);
    void Release(Button button, int x, int y);
    void Wait(std::int64_t ms);
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    bool Refusing() const { return refusing_; }
    // The client area as large as the screen allows, then back to the designed size. The picture
    // keeps what was drawn; the area it gains is the form's colour.
    void Maximize(int client_width, int client_height);
    void Restore();

    Box Label1Box() const;
    Box LabelpokBox() const;

    std::uint8_t PointsSet = 0;
    std::uint8_t GameStarted = 0;
    std::int32_t Generation = 0;
    std::string Caption;
    TimerState Timer;
    std::int64_t Now = 0;
    bool Terminated = false;
    bool Maximized = false;
    int ClientWidth = kClientWidth;
    int ClientHeight = kClientHeight;
    std::vector<ErrorBox> ErrorBoxes;
    std::array<std::array<std::uint8_t, kRows>, kColumns> Cells{};  // [column][row]
    // The last disc drawn in each cell since Set points. Every disc covers the same pixels of its
    // cell, so the earlier ones no longer show.
    std::array<std::array<std::optional<Disc>, kRows>, kColumns> Discs{};
    Rgb Pen = kBlack;
    Rgb Brush = kWhite;
    Tally Counts;

private:
    bool SetTimer(bool enabled, int interval);  // false: no timer could be had, an error box shown
    void Tick();
    void Click(int x, int y);
    void DrawCell(int column, int row);
    bool InClientArea(int x, int y) const { return x >= 0 && y >= 0 && x < ClientWidth && y < ClientHeight; }

    TextMeasure measure_;
    bool refusing_ = false;
    bool left_pressed_ = false;
};

// The whole client area as the model expects it, rows top to bottom: sky blue until Set points,
// then the empty board with every cell's last disc drawn over it ('#' pen, 'o' brush, '.' kept).
// Beyond the designed client area, while maximized, sky blue. Into `picture`, whose storage is
// used again from call to call.
void Render(const Game& game, const std::vector<Rgb>& empty_board, const std::vector<std::string>& disc_rows,
            std::vector<Rgb>& picture);

}  // namespace model
