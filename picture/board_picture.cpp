/*
 * Draws the board as 20-pixel cells starting at client point (15, 15), and turns client points
 * back into cells.
 */
#include "picture/board_picture.h"

void BoardPicture::DrawEmptyBoard() {
    canvas_.Brush.Color = clBlack;
    canvas_.Pen.Color = clBlack;
    canvas_.Brush.Color = clWhite;
    canvas_.Rectangle(15, 15, 655, 515);
    // The last line falls at 635, since x stops at 620; the rectangle's outline closes the right
    // side.
    for (int x = 0; x + 20 < 655; x += 20) {
        canvas_.MoveTo(x + 15, 15);
        canvas_.LineTo(x + 15, 515);
    }
    for (int y = 0; y + 20 < 515; y += 20) {
        canvas_.MoveTo(15, y + 15);
        canvas_.LineTo(655, y + 15);
    }
}

void BoardPicture::DrawLiveCell(int column, int row) {
    canvas_.Brush.Color = clBlack;
    DrawCellDisc(column, row);
}

void BoardPicture::DrawDeadCell(int column, int row) {
    canvas_.Brush.Color = clWhite;
    canvas_.Pen.Color = clWhite;
    DrawCellDisc(column, row);
}

void BoardPicture::DrawCellDisc(int column, int row) {
    canvas_.Ellipse(20 * column + 16, 20 * row + 16, 20 * column + 34, 20 * row + 34);
}

std::optional<GridCell> BoardPicture::CellAt(TPoint client) {
    const int dx = client.X - 15;
    const int dy = client.Y - 15;
    // Offsets 1 to 639 give columns 0 to 31; letting 640 through would give column 32, outside the
    // board.
    if (dx <= 0 || dx >= 640 || dy <= 0 || dy >= 500) return std::nullopt;
    return CellFromPointer(dx, dy);
}
