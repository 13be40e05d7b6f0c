#include "game/DigitPanel.h"

#include <array>
#include <string>
#include <string_view>

#include "game/PathPatterns.h"
#include "game/Random.h"
#include "game/Tile.h"

namespace zolvane {

namespace {

// Five rows per digit, top first; "1" is a tile. Every row starts with an empty spacing cell.
// clang-format off
constexpr std::array<std::array<std::string_view, 5>, 10> kDigits = {{
    {"0111", "0101", "0101", "0101", "0111"},
    {"01",   "01",   "01",   "01",   "01"},
    {"0111", "0001", "0111", "0100", "0111"},
    {"0111", "0001", "0111", "0001", "0111"},
    {"0101", "0101", "0111", "0001", "0001"},
    {"0111", "0100", "0111", "0001", "0111"},
    {"0111", "0100", "0111", "0101", "0111"},
    {"0111", "0001", "0001", "0001", "0001"},
    {"0111", "0101", "0111", "0101", "0111"},
    {"0111", "0101", "0111", "0001", "0111"},
}};
// clang-format on

} // namespace

DigitPanel::DigitPanel() {
    setTouchable(false);
}

void DigitPanel::drawNumber(unsigned n) {
    const std::string digits = std::to_string(n);
    std::array<std::string, 5> rows;
    for (char digit : digits)
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r] += kDigits[static_cast<std::size_t>(digit - '0')][r];

    // A column steps along the left face (right and down), a row straight down it.
    const TileShift& left = PathPatterns::tileShift(Face::Left);
    const double a = left.entry(4, false).dx;
    const double b = left.entry(3, false).dy;
    // Bottom row first, so that upper rows and right cells are drawn over the others.
    for (std::size_t r = rows.size(); r-- > 0;) {
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
            if (rows[r][k] != '1') continue;
            auto tile = platform::make<Tile>(0, Face::Left);
            tile->setPosition(k * a, r * b + k * 32 * 0.5);
            addChild(tile);
        }
    }
    alignPivot("center", "center");
    for (int i = 0; i < numChildren(); ++i)
        static_cast<Tile*>(getChildAt(i))->fadeIn(Random::next());
}

void DigitPanel::clear() {
    removeChildren();
}

} // namespace zolvane
