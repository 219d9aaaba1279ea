// The board's drawing against the reference pictures, pixel for pixel.
#include <gtest/gtest.h>

#include "picture/board_picture.h"
#include "reference.h"

namespace {

struct BoardSurface {
    Surface surface{677, 545, clSkyBlue};
    TCanvas canvas{surface};
    BoardPicture picture{canvas};

    // The box around what the surface marks as changed since the last take; forgets it.
    PixelRect TakeDrawnArea() {
        PixelRect area{};
        for (const PixelRect& box : surface.TakeDrawnBoxes()) area = area.United(box);
        return area;
    }
};

TEST(BoardPicture, EmptyBoard) {
    BoardSurface board;
    board.picture.DrawEmptyBoard();
    EXPECT_TRUE(reference::SamePixels(reference::LoadPpm(reference::Path("empty_board.ppm")), board.surface));
    EXPECT_EQ(board.canvas.Pen.Color, clBlack);
    EXPECT_EQ(board.canvas.Brush.Color, clWhite);
}

TEST(BoardPicture, LiveCellsKeepABlackOutlineUntilADeadCellIsDrawn) {
    BoardSurface board;
    board.picture.DrawEmptyBoard();
    board.picture.DrawLiveCell(0, 0);
    board.picture.DrawLiveCell(31, 24);
    board.picture.DrawLiveCell(5, 7);
    EXPECT_TRUE(reference::SamePixels(reference::LoadPpm(reference::Path("live_black_outline.ppm")), board.surface));
    EXPECT_EQ(board.canvas.Pen.Color, clBlack);
    EXPECT_EQ(board.canvas.Brush.Color, clBlack);
}

TEST(BoardPicture, AfterADeadCellLiveCellsHaveAWhiteRing) {
    BoardSurface board;
    board.picture.DrawEmptyBoard();
    board.picture.DrawDeadCell(3, 3);
    board.picture.DrawLiveCell(3, 3);
    board.picture.DrawLiveCell(4, 3);
    EXPECT_TRUE(reference::SamePixels(reference::LoadPpm(reference::Path("live_white_outline.ppm")), board.surface));
    EXPECT_EQ(board.canvas.Pen.Color, clWhite);
}

TEST(BoardPicture, DeadOverLiveGivesTheEmptyBoardBack) {
    BoardSurface board;
    board.picture.DrawEmptyBoard();
    const int cells[][2] = {{0, 0}, {31, 24}, {31, 0}, {0, 24}, {17, 12}};
    for (const auto& [column, row] : cells) {
        board.picture.DrawLiveCell(column, row);
        board.picture.DrawDeadCell(column, row);
        board.picture.DrawLiveCell(column, row);  // now inside a white ring
        board.picture.DrawDeadCell(column, row);
    }
    EXPECT_TRUE(reference::SamePixels(reference::LoadPpm(reference::Path("empty_board.ppm")), board.surface));
}

TEST(BoardPicture, DiscsOnTheBareBackgroundLeaveTheGridAlone) {
    // Without Set points a disc lands on the sky blue: only its own 18 x 18 box changes.
    BoardSurface board;
    board.picture.DrawLiveCell(31, 24);
    const PixelRect changed = board.TakeDrawnArea();
    EXPECT_EQ(changed, (PixelRect{0, 0, 677, 545}));  // the surface starts as changed
    board.picture.DrawDeadCell(2, 3);
    EXPECT_EQ(board.TakeDrawnArea(), (PixelRect{56, 76, 74, 94}));
    EXPECT_EQ(board.surface.At(55, 85), PixelFromColor(clSkyBlue));
    EXPECT_EQ(board.surface.At(65, 85), PixelFromColor(clWhite));
}

}  // namespace
