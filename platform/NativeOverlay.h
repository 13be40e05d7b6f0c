#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Sprite.h"

namespace platform {

class Event;
class Stage;
class TextField;

// A view of a service on the native stage (NativeViews), laid out in points. A passive view (a
// banner, a note) lets the input through to the game below; a modal one (the leaderboard, a
// full-screen advertisement) takes every pointer and key event while it is open, as a native
// view over the game does (only the end of a press that began before it opened goes on to the
// game), and reacts to a completed tap and to the back key (by default both close it).
class NativeOverlay : public Sprite {
public:
    enum class Input { Passive, Modal };

    explicit NativeOverlay(Input input);
    ~NativeOverlay() override;

    // Puts the view on top of the native stage. False when no stage is attached (nothing is
    // shown then).
    bool open();
    // Takes the view away and runs `onClosed` once; nothing when it is not open.
    void close();
    bool isOpen() const noexcept { return mStage.bound() && !mStage.expired(); }
    // Closes the view after that many milliseconds of the main loop's clock.
    void closeAfter(double milliseconds);

    std::function<void()> onClosed;

    // A passive note near the top of the screen (a few short lines), below the notes still
    // shown, that goes away by itself after that many milliseconds; null when no stage is
    // attached.
    static Ref<NativeOverlay> note(const std::string& text, double milliseconds);

    // Drawing in points: a filled rectangle, a line of text (font "DejaVu Sans", aligned
    // "left", "center" or "right" in its box).
    void addBox(double x, double y, double width, double height, uint32_t color, double alpha = 1);
    TextField* addText(const std::string& text, double x, double y, double width, double height, double size,
                       uint32_t color, const std::string& align = "left", bool bold = false);

protected:
    // A tap that began and ended on the open modal view, in points; closes the view.
    virtual void tapped(double x, double y);
    // The back key released on the open modal view; closes the view.
    virtual void backPressed();

private:
    void onPointer(Event& event);
    void onKey(Event& event);
    void stopListening();

    Input mInput;
    Weak<Stage> mStage;
    bool mPressed = false;
    uint32_t mCloseTimer = 0;
    // A note's lower edge, in points.
    double mBottom = 0;
};

} // namespace platform
