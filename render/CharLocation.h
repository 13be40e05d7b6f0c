#pragma once

#include <limits>
#include <memory>
#include <vector>

namespace engine {

class BitmapChar;

// One placed glyph of a text layout. Locations and the lists that hold them are lent out of
// class-wide pools while a layout is built and consumed; `rechargePool` takes every loan back at
// once, so a warm layout allocates nothing. Nothing lent may be kept past the recharge.
class CharLocation {
public:
    explicit CharLocation(BitmapChar* bitmapChar) { reset(bitmapChar); }

    // Keeps scale and position.
    CharLocation* reset(BitmapChar* bitmapChar) noexcept {
        mChar = bitmapChar;
        return this;
    }

    BitmapChar* bitmapChar() const noexcept { return mChar; }

    double scale = std::numeric_limits<double>::quiet_NaN();
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();

    using List = std::vector<CharLocation*>;

    static CharLocation* instanceFromPool(BitmapChar* bitmapChar);
    // An empty list.
    static List* vectorFromPool();
    static void rechargePool();

    // What is lent out at one moment; `rechargeTo` takes back everything lent after it (a
    // layout pass that is thrown away), leaving earlier loans alone.
    struct PoolMark {
        std::size_t instances = 0;
        std::size_t vectors = 0;
    };
    static PoolMark poolMark() noexcept;
    static void rechargeTo(PoolMark mark);

    // Free objects in the pools (for tests and benchmarks that check reuse).
    static std::size_t instancePoolSize() noexcept;
    static std::size_t vectorPoolSize() noexcept;

private:
    // The font keeps its glyphs alive for as long as a layout may use them.
    BitmapChar* mChar = nullptr;
};

} // namespace engine
