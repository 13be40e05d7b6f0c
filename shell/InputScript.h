#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolvane {

// Timed input for a run: one action per line, at a frame counted from 1 (the first frame that
// draws the game).
//
//     # comments and blank lines are skipped
//     frame 120 tap 160 300     a tap at (160, 300) in points of the game's stage
//     frame 200 key 77          a key pressed and released (the runtime's key code)
//
// A tap presses before its frame and releases before the next one; a key goes down and up
// before its frame.
class InputScript {
public:
    struct Action {
        enum class Kind { Tap, Key };
        int frame = 0;
        Kind kind = Kind::Tap;
        double x = 0;
        double y = 0;
        std::uint32_t keyCode = 0;
    };

    // The largest script read: far more than any written or recorded one holds.
    static constexpr std::size_t kMaxFileSize = 64 * 1024 * 1024;

    InputScript() = default;
    // Raises UsageError "NAME:LINE: ..." for a line it cannot read.
    static InputScript parse(const std::string& text, const std::string& name);
    static InputScript load(const std::string& path);

    // In frame order; actions of one frame in the order of their lines.
    const std::vector<Action>& actions() const noexcept { return mActions; }

private:
    std::vector<Action> mActions;
};

} // namespace zolvane
