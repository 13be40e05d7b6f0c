/*
 * Test targets whose numeric properties can be read and written by name through a
 * platform::PropertyTable. Each class builds its table once, starting from its base class's table
 * and adding one getter and setter pair per name. properties() returns the table of the class it
 * is declared in, so a call through an Object reference gets the table of the most derived class
 * shown. Puppet starts at position 0 with alpha and both scales at 1, and Wheel adds an int spokes
 * entry.
 */
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/PropertyTable.h"

namespace testing_anim {

// A small object with numeric properties reachable by name, as display objects have. Every
// write of `x` is recorded.
class Puppet : public platform::Object {
public:
    double x() const noexcept { return mX; }
    void setX(double value) {
        mX = value;
        // Records every value in call order, repeats included, so a test can count the writes and
        // check their order. No other setter keeps such a record.
        xWrites.push_back(value);
    }
    double y() const noexcept { return mY; }
    void setY(double value) { mY = value; }
    double alpha() const noexcept { return mAlpha; }
    void setAlpha(double value) { mAlpha = value; }
    double scaleX() const noexcept { return mScaleX; }
    void setScaleX(double value) { mScaleX = value; }
    double scaleY() const noexcept { return mScaleY; }
    void setScaleY(double value) { mScaleY = value; }

    static const platform::PropertyTable& classProperties() {
        // A function-local static, built on the first call and reused after. The entries of
        // Object's table are passed in before the five added here.
        static const platform::PropertyTable table = platform::PropertyTable(&Object::classProperties())
                                                         .add<&Puppet::x, &Puppet::setX>("x")
                                                         .add<&Puppet::y, &Puppet::setY>("y")
                                                         .add<&Puppet::alpha, &Puppet::setAlpha>("alpha")
                                                         .add<&Puppet::scaleX, &Puppet::setScaleX>("scaleX")
                                                         .add<&Puppet::scaleY, &Puppet::setScaleY>("scaleY");
        return table;
    }
    const platform::PropertyTable& properties() const override { return classProperties(); }

    // Public so tests can read the recorded writes directly.
    std::vector<double> xWrites;

private:
    double mX = 0;
    double mY = 0;
    double mAlpha = 1;
    double mScaleX = 1;
    double mScaleY = 1;
};

// A game object's own property on top of the inherited ones.
class Wheel : public Puppet {
public:
    int spokes() const noexcept { return mSpokes; }
    void setSpokes(int value) { mSpokes = value; }

    static const platform::PropertyTable& classProperties() {
        // Starts from Puppet's table, so x, y, alpha and the scales stay reachable by name on a
        // Wheel.
        static const platform::PropertyTable table = platform::PropertyTable(&Puppet::classProperties())
                                                         .add<&Wheel::spokes, &Wheel::setSpokes>("spokes");
        return table;
    }
    const platform::PropertyTable& properties() const override { return classProperties(); }

private:
    int mSpokes = 0;
};

} // namespace testing_anim
