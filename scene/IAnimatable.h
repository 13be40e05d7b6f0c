#pragma once

namespace engine {

// Anything that moves forward in time: a juggler advances every one it holds by the seconds
// passed since the last frame.
//
// A juggler keeps what it holds alive when the object is also a `platform::Object` (tweens,
// delayed calls, jugglers, movie clips); any other implementation must outlive its slot.
class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    virtual void advanceTime(double time) = 0;

protected:
    IAnimatable() = default;
    IAnimatable(const IAnimatable&) = default;
    IAnimatable& operator=(const IAnimatable&) = default;
};

} // namespace engine
