/*
 * Plays the game on a simulated clock and gives the state and picture to expect from it. Menu
 * entries and mouse presses change the flags, the board and the timer; Wait then moves the clock
 * and runs Tick for each due time it passes. Choose and Tick both set the timer through SetTimer,
 * where a refusal is met. DrawCell records a disc with the pen and brush left by earlier drawing,
 * so the order of drawing shows in the picture. Render only reads this state.
 */
#include "game_model.h"

#include <algorithm>

namespace model {

namespace {
constexpr int kCharacterWidth = 10;  // the stand-in window system's text measure
constexpr int kLabelHeight = 22;     // a 20 px font
constexpr int kLabelTop = 520;
constexpr char kLabel1Caption[] = "Поколение:";
constexpr int kBoardOrigin = 15;
constexpr int kCellPitch = 20;
}  // namespace

TextSize StandInMeasure(const std::string& text, bool) {
    int characters = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // skipped, so the 10 characters of the first label's caption measure 100 pixels.
    for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0u) != 0x80u ? 1 : 0;
    return {characters * kCharacterWidth, kLabelHeight};
}

Box Game::Label1Box() const {
    const TextSize size = measure_(kLabel1Caption, true);
    return {224, kLabelTop, 224 + size.Width, kLabelTop + size.Height};
}

Box Game::LabelpokBox() const {
    const TextSize size = measure_(Caption.empty() ? std::string(" ") : Caption, false);  // a blank keeps its line
    return {320, kLabelTop, 320 + size.Width, kLabelTop + size.Height};
}

void Game::Maximize(int client_width, int client_height) {
    Maximized = true;
    ClientWidth = client_width;
    ClientHeight = client_height;
    ++Counts.Maximized;
}

void Game::Restore() {
    Maximized = false;
    ClientWidth = kClientWidth;
    ClientHeight = kClientHeight;
}

bool Game::SetTimer(bool enabled, int interval) {
    // Nothing changed means nothing tried, even if an earlier refusal left the timer enabled but
    // not running. Only another state or interval brings a new attempt.
    if (enabled == Timer.Enabled && interval == Timer.Interval) return true;
    Timer.Enabled = enabled;
    Timer.Interval = interval;
    Timer.Running = false;
    if (!enabled || interval <= 0) return true;
    if (refusing_) {
        ErrorBoxes.push_back({kTitle, kNoTimerText});
        return false;
    }
    Timer.Running = true;
    Timer.Due = Now + interval;
    return true;
}

void Game::Choose(int entry) {
    switch (entry) {
        case 1:
            if (SetTimer(true, Timer.Interval) && PointsSet == 1) GameStarted = 1;
            break;
        case 2:
            SetTimer(false, Timer.Interval);
            break;
        case 3:
            SetTimer(true, Timer.Interval);
            break;
        case 4:
            Discs = {};
            Pen = kBlack;
            Brush = kWhite;
            Cells = {};
            PointsSet = 1;
            SetTimer(false, Timer.Interval);
            Caption.clear();
            break;
        case 5:
            break;
        case 6:
            Terminated = true;
            break;
    }
}

void Game::Press(Button button, int x, int y, bool double_click) {
    if (button != Button::Left) return;
    const bool inside = InClientArea(x, y);
    const bool on_label = Label1Box().Contains(x, y) || LabelpokBox().Contains(x, y);
    if (inside && on_label && !double_click) ++Counts.LabelPresses;
    // A press that fails any of these also disarms an earlier one, so the release after it raises
    // no click.
    left_pressed_ = inside && !on_label && !double_click;
}

void Game::Release(Button button, int x, int y) {
    if (button != Button::Left || !left_pressed_) return;
    left_pressed_ = false;
    if (InClientArea(x, y)) Click(x, y);
}

void Game::Click(int x, int y) {
    ++Counts.Clicks;
    if (PointsSet != 1) return;
    const int dx = x - kBoardOrigin;
    const int dy = y - kBoardOrigin;
    // Leaves 1 to 639 and 1 to 499, so the divisions give at most column 639 / 20 = 31 and row 499
    // / 20 = 24.
    if (dx < 1 || dx > 639 || dy < 1 || dy > 499) return;
    const int column = dx / kCellPitch;
    const int row = dy / kCellPitch;
    Cells[column][row] = Cells[column][row] == 1 ? 0 : 1;
    DrawCell(column, row);
    ++Counts.Toggles;
}

void Game::DrawCell(int column, int row) {
    // A live cell keeps the pen as it is: black after Set points, white once a dead cell has been
    // drawn.
    if (Cells[column][row] == 1) {
        Brush = kBlack;
    } else {
        Brush = kWhite;
        Pen = kWhite;
    }
    Discs[column][row] = Disc{Pen, Brush};
}

void Game::Wait(std::int64_t ms) {
    const std::int64_t until = Now + ms;
    while (Timer.Running && Timer.Due <= until) {
        Now = Timer.Due;
        // Moved on before Tick, which may set a new due time: from 1000 it becomes 2000 here, then
        // the first generation changes it to 1500.
        Timer.Due += Timer.Interval;
        Tick();
    }
    Now = until;
}

void Game::Tick() {
    if (PointsSet != 1 || GameStarted != 1) {
        ++Counts.IdleTicks;
        return;
    }
    // Neighbours are counted on this copy, since Cells is overwritten as the loop goes.
    const auto before = Cells;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            int neighbours = 0;
            for (int dc = -1; dc <= 1; ++dc) {
                for (int dr = -1; dr <= 1; ++dr) {
                    if (dc == 0 && dr == 0) continue;
                    // Adding the size first keeps the index from going negative: column 0 - 1
                    // becomes 31.
                    neighbours += before[(c + dc + kColumns) % kColumns][(r + dr + kRows) % kRows];
                }
            }
            const bool alive = before[c][r] == 1 ? neighbours == 2 || neighbours == 3 : neighbours == 3;
            Cells[c][r] = alive ? 1 : 0;
            DrawCell(c, r);
        }
    }
    // Added as unsigned, because signed overflow is undefined; 2147483647 is followed by
    // -2147483648.
    Generation = static_cast<std::int32_t>(static_cast<std::uint32_t>(Generation) + 1u);
    Caption = std::to_string(Generation);
    ++Counts.Steps;
    // Starts the timer anew only after the first generation, when 1000 becomes 500; later calls
    // change nothing.
    if (!SetTimer(Timer.Enabled, 500)) ++Counts.TickRefusals;
}

void Render(const Game& game, const std::vector<Rgb>& empty_board, const std::vector<std::string>& disc_rows,
            std::vector<Rgb>& picture) {
    const int width = game.ClientWidth;
    const int height = game.ClientHeight;
    picture.assign(static_cast<std::size_t>(width) * height, kSkyBlue);
    if (game.PointsSet != 1) return;
    for (int y = 0; y < height && y < kClientHeight; ++y) {
        // The empty board has to hold the full designed client area, kClientWidth pixels a row.
        const auto row = empty_board.begin() + static_cast<std::ptrdiff_t>(y) * kClientWidth;
        std::copy(row, row + std::min(width, kClientWidth), picture.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            const std::optional<Disc>& disc = game.Discs[c][r];
            if (!disc) continue;
            const int left = kCellPitch * c + kBoardOrigin + 1;
            const int top = kCellPitch * r + kBoardOrigin + 1;
            for (int y = 0; y < kDiscSize && top + y < height; ++y) {
                for (int x = 0; x < kDiscSize && left + x < width; ++x) {
                    const char mark = disc_rows[y][x];
                    Rgb& pixel = picture[static_cast<std::size_t>(top + y) * width + left + x];
                    if (mark == '#') pixel = disc->Pen;
                    else if (mark == 'o') pixel = disc->Brush;
                }
            }
        }
    }
}

}  // namespace model
