/*
 * Implements the window system's side for forms that run without one. BindForm gives a form a
 * HeadlessForm, which writes what the form reports into the backend's own lists, and those are
 * read back through the backend's accessors.
 */
#include "headless_backend.h"

#include <cstdlib>

class HeadlessForm final : public FormBinding {
public:
    // Keeps a reference only, so the backend must outlive the bindings it hands out.
    explicit HeadlessForm(HeadlessBackend& backend) : backend_(backend) {}
    void Show() override {}
    void Invalidate(const PixelRect&) override {}
    void Drawn() override {}
    void GridCellChanged(GridCell cell) override {
        if (backend_.noting_) backend_.changed_cells_.push_back(cell);
    }
    void GridCellNews(GridCell cell) override {
        if (backend_.noting_) backend_.cell_news_.push_back(cell);
    }
    void GridFocusMoved() override {
        if (backend_.noting_) ++backend_.focus_moves_;
    }
    void Announce(const std::string& text) override {
        if (backend_.noting_) backend_.announcements_.push_back(text);
    }

private:
    HeadlessBackend& backend_;
};

namespace {

int CodePoints(const std::string& text) {
    int count = 0;
    for (const char byte : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
        // counts once.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

TextExtent HeadlessBackend::MeasureText(const TFont& font, const std::string& text) {
    const int character_height = std::abs(font.Height);
    // With a Height of -13, "abc" measures 30 wide and 13 + 13 / 10 = 14 high.
    return {CodePoints(text) * kCharacterAdvance, character_height + character_height / 10};
}

void HeadlessBackend::ShowErrorBox(const std::string& title, const std::string& text) {
    error_boxes_.push_back({title, text});
}

std::unique_ptr<FormBinding> HeadlessBackend::BindForm(TForm&) {
    return std::make_unique<HeadlessForm>(*this);
}
