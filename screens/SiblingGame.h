#pragma once

namespace zolvane {

// The studio's other game, which the menu and the game-over row advertise.
class SiblingGame {
public:
    SiblingGame() = delete;

    // Opens its store page for the platform: the iOS page on an iPhone or iPad, the Android page
    // on Android; nothing on any other platform.
    static void openStorePage();
};

} // namespace zolvane
