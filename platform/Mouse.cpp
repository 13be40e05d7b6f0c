/*
 * Keeps the process-wide cursor name and pointer-support flag, and maps cursor names onto system
 * cursors. setCursor checks the name before storing it, so an unknown name throws and keeps the
 * previous one.
 */
#include "platform/Mouse.h"

#include "platform/Error.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

struct MouseState {
    bool supportsCursor = true;
    std::string cursor = "auto";
};

MouseState& mouseState() {
    static MouseState s;
    return s;
}

} // namespace

bool Mouse::supportsCursor() {
    return mouseState().supportsCursor;
}

const std::string& Mouse::cursor() {
    return mouseState().cursor;
}

void Mouse::setCursor(const std::string& cursor) {
    // "auto" and "arrow" both show the arrow.
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    if (cursor == "button" || cursor == "hand") {
        shape = SDL_SYSTEM_CURSOR_HAND;
    } else if (cursor == "ibeam") {
        shape = SDL_SYSTEM_CURSOR_IBEAM;
    } else if (cursor != "auto" && cursor != "arrow") {
        throw ArgumentError("Mouse.cursor: unknown cursor \"" + cursor + "\"");
    }
    mouseState().cursor = cursor;
    // Without an on-screen window the name is still recorded, but no system cursor changes.
    if (Window::instance().isOnScreen()) {
        // One cursor per shape, kept for the process: the system shows the one last set.
        static SDL_Cursor* cursors[SDL_NUM_SYSTEM_CURSORS] = {};
        // A failed creation leaves the slot null, so it is retried on the next call and nothing is
        // set meanwhile.
        if (!cursors[shape]) cursors[shape] = SDL_CreateSystemCursor(shape);
        if (cursors[shape]) SDL_SetCursor(cursors[shape]);
    }
}

void Mouse::setSupportsCursor(bool value) {
    mouseState().supportsCursor = value;
}

} // namespace platform
