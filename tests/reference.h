#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats.h"
#include "platform/surface.h"

// Reference pictures of the canvas, and comparing against them pixel by pixel.
namespace reference {

std::string Path(const std::string& name);

using Picture = formats::Image;

// A reference picture from its file; fails the test, and is empty, when it cannot be read.
Picture LoadPpm(const std::string& path);

// Equal, or a failure naming the first differing pixel.
::testing::AssertionResult SamePixels(const Picture& expected, const Surface& actual);

// One case of a text reference: a header line and the rows that follow it.
struct TextCase {
    std::string Header;
    std::vector<std::string> Rows;
};
std::vector<TextCase> LoadTextCases(const std::string& path);

// The window of a surface as a text case draws it: '#' pen, 'o' brush, '.' background, '?' other.
std::vector<std::string> Render(const Surface& surface, int left, int top, int width, int height,
                                Pixel pen, Pixel brush, Pixel background);

// Equal, or a failure naming the first differing character and showing both pictures.
::testing::AssertionResult SameRows(const std::vector<std::string>& expected,
                                    const std::vector<std::string>& actual, int left, int top);

}  // namespace reference
