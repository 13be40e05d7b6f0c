#pragma once

#include <optional>
#include <vector>

namespace assetgen {

// Places rectangles in an atlas without overlap (skyline, lowest position first). Works in
// whole units; the caller scales the result. Deterministic: equal input gives equal output.
class AtlasPacker {
public:
    struct Size {
        int width = 0;
        int height = 0;
    };
    struct Place {
        int x = 0;
        int y = 0;
    };
    struct Layout {
        int width = 0;
        int height = 0;
        std::vector<Place> places; // in the order of the input
    };

    AtlasPacker() = delete;

    // The smallest power-of-two atlas (each side 16..maxSide) that holds every rectangle.
    // Raises std::runtime_error naming the sizes when even maxSide x maxSide is too small,
    // or when a rectangle is empty.
    static Layout pack(const std::vector<Size>& sizes, int maxSide);

    // Tries one atlas size; nothing when the rectangles do not fit.
    static std::optional<std::vector<Place>> packInto(const std::vector<Size>& sizes, int width, int height);
};

} // namespace assetgen
