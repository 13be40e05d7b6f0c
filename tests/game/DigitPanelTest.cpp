#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/DigitPanel.h"
#include "tests/game/GameFixture.h"

namespace {

using testing_support::GameFixture;
using zolvane::DigitPanel;
using zolvane::Tile;
using Cell = std::pair<int, int>;

// The lit cells of a drawn number as (column, row), from the tiles' positions before centring.
std::set<Cell> cells(const DigitPanel& panel) {
    std::set<Cell> result;
    for (int i = 0; i < panel.numChildren(); ++i) {
        const auto& tile = static_cast<const Tile&>(*panel.getChildAt(i));
        const int column = static_cast<int>(tile.baseX() / 27.5);
        const int row = static_cast<int>((tile.baseY() - column * 16) / 32);
        result.insert({column, row});
    }
    return result;
}

TEST_F(GameFixture, EachDigitLaysOneTilePerLitCell) {
    start();
    const std::pair<unsigned, int> counts[] = {{0, 12}, {1, 5}, {2, 11}, {3, 11}, {4, 9},   {5, 11},
                                               {6, 12}, {7, 7}, {8, 13}, {9, 12}, {10, 17}, {188, 31}};
    for (const auto& [number, count] : counts) {
        auto panel = platform::make<DigitPanel>();
        panel->drawNumber(number);
        EXPECT_EQ(panel->numChildren(), count) << number;
    }
}

TEST_F(GameFixture, DigitTilesLieOnTheLeftFaceGridBottomRowFirst) {
    start();
    auto one = platform::make<DigitPanel>();
    one->drawNumber(1);
    ASSERT_EQ(one->numChildren(), 5);
    for (int i = 0; i < 5; ++i) {
        const auto& tile = static_cast<const Tile&>(*one->getChildAt(i));
        EXPECT_EQ(tile.face(), zolvane::Face::Left);
        EXPECT_EQ(tile.index(), 0u);
        EXPECT_EQ(tile.baseX(), 27.5);
        // Bottom row first: later tiles (upper rows) are drawn over earlier ones.
        EXPECT_EQ(tile.baseY(), 144 - 32 * i);
    }
    // The spacing column holds no tile, so the panel centres on the lit column alone.
    EXPECT_EQ(one->pivotX(), 27.5);

    auto ten = platform::make<DigitPanel>();
    ten->drawNumber(10);
    const std::set<Cell> lit = cells(*ten);
    // Six cells a row: "01" then "0111" on top, "01" then "0101" in the middle.
    std::vector<int> top, middle;
    for (const auto& [column, row] : lit) {
        if (row == 0) top.push_back(column);
        if (row == 2) middle.push_back(column);
    }
    EXPECT_EQ(top, (std::vector<int>{1, 3, 4, 5}));
    EXPECT_EQ(middle, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(lit.rbegin()->first, 5);
}

TEST_F(GameFixture, DrawingAgainAddsOverTheFirstNumberAndCentresOnBoth) {
    start();
    auto panel = platform::make<DigitPanel>();
    EXPECT_FALSE(panel->touchable());
    panel->drawNumber(1);
    const double firstPivot = panel->pivotX();
    panel->drawNumber(8);
    EXPECT_EQ(panel->numChildren(), 5 + 13);
    EXPECT_GT(panel->pivotX(), firstPivot);
    // Every tile slides in on its own time, the latest within a second.
    for (int i = 0; i < panel->numChildren(); ++i)
        EXPECT_FALSE(static_cast<Tile*>(panel->getChildAt(i))->alive);
    runFor(1.05);
    for (int i = 0; i < panel->numChildren(); ++i)
        EXPECT_TRUE(static_cast<Tile*>(panel->getChildAt(i))->alive);

    panel->clear();
    EXPECT_EQ(panel->numChildren(), 0);
}

} // namespace
