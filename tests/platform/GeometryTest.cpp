/*
 * Checks the 2D point, rectangle and affine matrix types and the 4x4 matrix and four-component
 * vector types against worked numbers. Most cases compare with exact equality, so the expected
 * values are chosen to be exactly representable; only results that pass through sine, cosine or a
 * general inverse are compared within a tolerance. Table-driven tests run each case through
 * several related queries, so one row checks methods that must agree. The helpers compare vectors
 * in all four components and a 4x4 matrix entry by entry against a default-constructed one, which
 * these tests treat as the identity.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Matrix.h"
#include "platform/Matrix3D.h"
#include "platform/Point.h"
#include "platform/Rectangle.h"
#include "platform/Vector3D.h"
#include "tests/support/Numbers.h"

namespace {

using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;

using testing_support::kNaN;
using testing_support::kPi;

// Compares all four components, w included, so a transform that changes w fails here too.
void expectNear(const Vector3D& actual, const Vector3D& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
    EXPECT_NEAR(actual.w, expected.w, 1e-12);
}

// A default-constructed Matrix3D serves as the identity; the message names the raw index (0 to 15)
// that differs.
void expectNearIdentity(const Matrix3D& m) {
    Matrix3D identity;
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], identity[i], 1e-12) << "entry " << i;
}

TEST(Point, LengthDistanceAndNormalize) {
    // A 3-4-5 triangle: both the length and the distance from (1, 1) to (4, 5), a step of (3, 4),
    // come out exactly 5.
    EXPECT_EQ(Point(3, 4).length(), 5);
    EXPECT_EQ(Point::distance({1, 1}, {4, 5}), 5);

    Point p(3, 4);
    // normalize scales to the given length, not to 1: (3, 4) has length 5, so the factor 10 / 5 =
    // 2 gives (6, 8).
    p.normalize(10);
    EXPECT_EQ(p, Point(6, 8));
    // The origin has no direction: it must not turn into NaN.
    Point origin;
    origin.normalize(1);
    EXPECT_EQ(origin, Point(0, 0));
}

TEST(Point, InterpolateRunsFromSecondToFirst) {
    Point a(10, 20), b(0, 0);
    EXPECT_EQ(Point::interpolate(a, b, 1), a);
    EXPECT_EQ(Point::interpolate(a, b, 0), b);
    // interpolate weights the first point by the factor: 1 yields a, 0 yields b, and 0.25 yields
    // 0.25 * (10, 20) + 0.75 * (0, 0) = (2.5, 5).
    EXPECT_EQ(Point::interpolate(a, b, 0.25), Point(2.5, 5));
}

TEST(Point, PolarAddSubtractOffset) {
    // polar takes radians; cos of the rounded pi / 2 is not exactly zero, so x is checked near 0,
    // while y = 2 * sin comes out exactly 2.
    Point p = Point::polar(2, kPi / 2);
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(Point(1, 2).add({3, 4}), Point(4, 6));
    EXPECT_EQ(Point(1, 2).subtract({3, 5}), Point(-2, -3));
    Point q(1, 1);
    q.offset(-1, 2);
    EXPECT_EQ(q, Point(0, 3));
    // NaN coordinates make equals false even against an identical point.
    EXPECT_FALSE(Point(kNaN, 0).equals(Point(kNaN, 0)));
}

TEST(Rectangle, ContainsLeftAndTopEdgesButNotRightAndBottom) {
    struct Case {
        double x, y;
        bool inside;
    };
    // Spans x from 10 up to 40 and y from 20 up to 60: the half-open ranges put (40, 30) and (20,
    // 60) outside, while (39.999, 59.999) is inside.
    const Rectangle r(10, 20, 30, 40);
    const Case cases[] = {{10, 20, true},  {39.999, 59.999, true}, {40, 30, false},
                          {20, 60, false}, {9.999, 30, false},     {kNaN, 30, false}};
    for (const Case& c : cases) {
        // The two-number and the Point overload must agree on every case, including NaN, which
        // lies outside.
        EXPECT_EQ(r.contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(r.containsPoint({c.x, c.y}), c.inside) << c.x << ", " << c.y;
    }
    // A zero-width rectangle contains nothing, not even a point on its own left edge, since no x
    // satisfies 0 <= x < 0.
    EXPECT_FALSE(Rectangle(0, 0, 0, 10).contains(0, 5));
}

TEST(Rectangle, EmptinessAndEdges) {
    struct Case {
        Rectangle r;
        bool empty;
    };
    // Zero, negative or NaN width or height makes a rectangle empty; a tiny positive size such as
    // 1e-300 does not.
    const Case cases[] = {{{0, 0, 1, 1}, false}, {{0, 0, 0, 1}, true},    {{0, 0, 1, 0}, true},
                          {{5, 5, -1, 3}, true}, {{0, 0, kNaN, 1}, true}, {{-5, -5, 1e-300, 1e-300}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.r.isEmpty(), c.empty) << c.r.width << " x " << c.r.height;

    Rectangle r(1, 2, 3, 4);
    EXPECT_EQ(r.left(), 1);
    EXPECT_EQ(r.top(), 2);
    // right and bottom add the size to the position: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(r.right(), 4);
    EXPECT_EQ(r.bottom(), 6);
    EXPECT_EQ(r.topLeft(), Point(1, 2));
    EXPECT_EQ(r.bottomRight(), Point(4, 6));
    // setEmpty resets the position as well as the size.
    r.setEmpty();
    EXPECT_EQ(r, Rectangle(0, 0, 0, 0));
}

TEST(Rectangle, IntersectionAndIntersects) {
    struct Case {
        const char* name;
        Rectangle a, b, expected;
    };
    // Whenever there is no overlap the expected result is the all-zero rectangle, whatever the
    // operands' positions; rectangles that only touch at x = 10 share no area.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"disjoint", {0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {"touching", {0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},
        {"empty operand", {0, 0, 10, 10}, {2, 2, 0, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.name;
        // Intersection is checked in both orders, so it must be symmetric, and intersects must be
        // true exactly when the intersection is non-empty.
        EXPECT_EQ(c.b.intersection(c.a), c.expected) << c.name;
        EXPECT_EQ(c.a.intersects(c.b), !c.expected.isEmpty()) << c.name;
    }
}

TEST(Rectangle, UnionIgnoresEmptyRectangles) {
    // The union runs from the smallest left and top to the largest right and bottom: x from 0 to
    // 25 and y from -5 to 10, hence (0, -5, 25, 15).
    EXPECT_EQ(Rectangle(0, 0, 10, 10).unionWith({20, -5, 5, 5}), Rectangle(0, -5, 25, 15));
    // An empty rectangle adds nothing, not even its position.
    EXPECT_EQ(Rectangle().unionWith({-3, 4, 5, 6}), Rectangle(-3, 4, 5, 6));
    // An empty operand on the right is ignored as well, even though its position lies far outside.
    EXPECT_EQ(Rectangle(-3, 4, 5, 6).unionWith({100, 100, 0, 0}), Rectangle(-3, 4, 5, 6));
}

TEST(Rectangle, ContainsRectInflateOffset) {
    Rectangle r(0, 0, 10, 10);
    // An equal rectangle counts as contained, so the inner right and bottom edges may reach the
    // container's.
    EXPECT_TRUE(r.containsRect({0, 0, 10, 10}));
    EXPECT_TRUE(r.containsRect({2, 2, 3, 3}));
    // (5, 5, 6, 1) reaches x = 11, past the right edge at 10; the empty (5, 5, 0, 0) is not
    // contained even though its corner lies inside.
    EXPECT_FALSE(r.containsRect({5, 5, 6, 1}));
    EXPECT_FALSE(r.containsRect({5, 5, 0, 0}));

    // inflate grows each side by the amount: x moves by -2 and width grows by 2 * 2 = 4, while y
    // moves by +1 and height shrinks by 2 to 8.
    r.inflate(2, -1);
    EXPECT_EQ(r, Rectangle(-2, 1, 14, 8));
    r.offset(2, -1);
    EXPECT_EQ(r, Rectangle(0, 0, 14, 8));
}

TEST(Matrix, ConcatAppliesTheOtherMatrixAfterThisOne) {
    Matrix m;
    m.translate(10, 0);
    // concat applies its argument after the existing translation: (1, 1) moves to (11, 1), then
    // scales to (22, 3).
    m.concat(Matrix(2, 0, 0, 3));
    EXPECT_EQ(m.transformPoint({1, 1}), Point(22, 3));

    Matrix n(2, 0, 0, 3);
    n.translate(10, 0);
    // translate likewise acts after the scale: (1, 1) scales to (2, 3), then moves to (12, 3);
    // deltaTransformPoint leaves out the translation.
    EXPECT_EQ(n.transformPoint({1, 1}), Point(12, 3));
    EXPECT_EQ(n.deltaTransformPoint({1, 1}), Point(2, 3));
}

TEST(Matrix, ScaleAndRotateIncludeTheTranslation) {
    Matrix m(1, 0, 0, 1, 5, 6);
    // scale multiplies the translation too, turning (5, 6) into (10, 18), as if the scale were
    // applied after it.
    m.scale(2, 3);
    EXPECT_EQ(m, Matrix(2, 0, 0, 3, 10, 18));

    Matrix r(1, 0, 0, 1, 1, 0);
    // The rotation also turns the translation (1, 0) into (0, 1), so the point (1, 0) maps to (0,
    // 1) + (0, 1) = (0, 2).
    r.rotate(kPi / 2);
    Point p = r.transformPoint({1, 0});
    EXPECT_NEAR(p.x, 0, 1e-15);
    EXPECT_EQ(p.y, 2);
}

TEST(Matrix, InvertUndoesTheTransformation) {
    // A general matrix with shear, so the round trip is checked within a tolerance rather than
    // exactly.
    Matrix m(2, 1, -1, 3, 7, -4);
    Matrix inverse = m;
    inverse.invert();
    Point p = inverse.transformPoint(m.transformPoint({5, -2}));
    EXPECT_NEAR(p.x, 5, 1e-12);
    EXPECT_NEAR(p.y, -2, 1e-12);

    // Scale and translation alone invert exactly.
    Matrix s(4, 0, 0, 0.5, 8, 6);
    s.invert();
    // The inverse scale is (1/4, 2) and the translation is the negated one scaled by it: -8 / 4 =
    // -2 and -6 * 2 = -12.
    EXPECT_EQ(s, Matrix(0.25, 0, 0, 2, -2, -12));
}

TEST(Matrix, SingularMatrixCollapsesOntoTheNegatedTranslation) {
    struct Case {
        const char* name;
        Matrix m;
    };
    // Each case has determinant zero, for instance 1 * 4 - 2 * 2 = 0 for the dependent columns;
    // invert then zeroes the linear part and keeps only the negated translation.
    const Case cases[] = {
        {"zero scale", {0, 0, 0, 0, 5, 7}},
        {"zero width", {0, 0, 0, 2, 5, 7}},
        {"dependent columns", {1, 2, 2, 4, 5, 7}},
    };
    for (const Case& c : cases) {
        Matrix m = c.m;
        m.invert();
        EXPECT_EQ(m, Matrix(0, 0, 0, 0, -5, -7)) << c.name;
    }
}

TEST(Matrix3D, RawDataIsColumnByColumnWithTheTranslationAt12) {
    Matrix3D m;
    m.appendTranslation(1, 2, 3);
    // Two guard slots before the 16 entries show the offset is honoured and nothing is written
    // before it.
    std::vector<double> raw(18, -1);
    m.copyRawDataTo(raw, 2);
    EXPECT_EQ(raw[0], -1);
    EXPECT_EQ(raw[2 + 12], 1);
    EXPECT_EQ(raw[2 + 13], 2);
    EXPECT_EQ(raw[2 + 14], 3);
    EXPECT_EQ(raw[2 + 15], 1);
    // position gives the translation with w = 0, while transformVector of a three-number vector
    // keeps w = 1 and adds the translation.
    EXPECT_EQ(m.position(), Vector3D(1, 2, 3, 0));
    EXPECT_EQ(m.transformVector({1, 1, 1}), Vector3D(2, 3, 4, 1));

    std::array<double, 16> transposed{};
    // With transposition the translation ends each of the first three rows: indices 3, 7 and 11.
    m.copyRawDataTo(transposed, 0, true);
    EXPECT_EQ(transposed[3], 1);
    EXPECT_EQ(transposed[7], 2);
    EXPECT_EQ(transposed[11], 3);

    Matrix3D back;
    // Reading back with transposition undoes it, restoring the original matrix.
    back.copyRawDataFrom(transposed, 0, true);
    EXPECT_EQ(back, m);
}

TEST(Matrix3D, CopyingToOrFromAShortVectorRaisesRangeError) {
    Matrix3D m;
    std::vector<double> shortVector(15);
    // A 15-entry destination cannot hold 16 values, and reading from offset 1 or 100 of a 16-entry
    // source would run past its end; after these failures the matrix must still be the identity.
    EXPECT_THROW(m.copyRawDataTo(shortVector), platform::RangeError);
    std::vector<double> sixteen(16);
    EXPECT_THROW(m.copyRawDataFrom(sixteen, 1), platform::RangeError);
    EXPECT_THROW(m.copyRawDataFrom(sixteen, 100), platform::RangeError);
    EXPECT_EQ(m, Matrix3D());
}

TEST(Matrix3D, AppendActsAfterAndPrependBefore) {
    Matrix3D appended;
    appended.appendTranslation(1, 0, 0);
    appended.appendScale(2, 3, 4);
    // append puts the scale after the translation: (1, 1, 1) moves to (2, 1, 1), then scales to
    // (4, 3, 4).
    EXPECT_EQ(appended.transformVector({1, 1, 1}), Vector3D(4, 3, 4, 1));

    Matrix3D prepended;
    prepended.appendTranslation(1, 0, 0);
    prepended.prependScale(2, 3, 4);
    // prepend puts the scale first: (1, 1, 1) scales to (2, 3, 4), then moves to (3, 3, 4).
    EXPECT_EQ(prepended.transformVector({1, 1, 1}), Vector3D(3, 3, 4, 1));

    Matrix3D shifted;
    shifted.appendScale(2, 2, 2);
    shifted.prependTranslation(1, 2, 3);
    // The prepended translation acts before the scale, so the origin moves to (1, 2, 3) and is
    // then doubled.
    EXPECT_EQ(shifted.transformVector({0, 0, 0}), Vector3D(2, 4, 6, 1));

    Matrix3D scale;
    scale.appendScale(2, 3, 4);
    Matrix3D translation;
    translation.appendTranslation(1, 0, 0);
    Matrix3D viaAppend = scale;
    viaAppend.append(translation);
    Matrix3D viaPrepend = translation;
    viaPrepend.prepend(scale);
    // a.append(b) and b.prepend(a) must give the same matrix, applying a first and then b.
    EXPECT_EQ(viaAppend, viaPrepend);
    EXPECT_EQ(viaAppend.transformVector({1, 1, 1}), Vector3D(3, 3, 4, 1));
}

TEST(Matrix3D, RotationsTurnCounterClockwiseAboutTheAxis) {
    struct Case {
        const char* name;
        Vector3D axis, from, to;
    };
    const Case cases[] = {
        {"z turns x into y", Vector3D::Z_AXIS, {1, 0, 0}, {0, 1, 0}},
        {"x turns y into z", Vector3D::X_AXIS, {0, 1, 0}, {0, 0, 1}},
        {"y turns z into x", Vector3D::Y_AXIS, {0, 0, 1}, {1, 0, 0}},
        {"an unnormalised axis", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
        {"a zero axis does nothing", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix3D m;
        // Angles are in degrees; the axis's length must not matter, and a zero axis leaves the
        // matrix unchanged.
        m.appendRotation(90, c.axis);
        expectNear(m.deltaTransformVector(c.from), c.to);
        Matrix3D p;
        p.prependRotation(90, c.axis);
        // On an identity matrix, appending and prepending the same rotation must give equal
        // results.
        EXPECT_EQ(p, m);
    }

    // A rotation about z leaves the z entries exact, as a flat 2D rotation needs.
    Matrix3D z;
    z.appendRotation(30, Vector3D::Z_AXIS);
    // Raw indices run column by column: 10 is the z-z entry, 2 and 8 link x and z, and 0, 1 and 4
    // must equal cos, sin and -sin exactly.
    EXPECT_EQ(z[10], 1);
    EXPECT_EQ(z[2], 0);
    EXPECT_EQ(z[8], 0);
    EXPECT_EQ(z[0], std::cos(30.0 / 180 * kPi));
    EXPECT_EQ(z[1], std::sin(30.0 / 180 * kPi));
    EXPECT_EQ(z[4], -std::sin(30.0 / 180 * kPi));
}

TEST(Matrix3D, RotationAboutADiagonalAxisCyclesTheAxes) {
    Matrix3D m;
    m.appendRotation(120, {1, 1, 1});
    // A 120-degree turn about (1, 1, 1) cycles x to y and y to z.
    expectNear(m.deltaTransformVector({1, 0, 0}), {0, 1, 0});
    expectNear(m.deltaTransformVector({0, 1, 0}), {0, 0, 1});
}

TEST(Matrix3D, InvertAndDeterminant) {
    Matrix3D m;
    m.appendScale(2, 3, 4);
    m.appendRotation(33, {1, 2, 3});
    m.appendTranslation(5, -6, 7);
    // Writes non-zero values into the bottom row (indices 3, 7, 11 and 15), so invert must handle
    // a full projective matrix, not only an affine one.
    m.copyRawDataFrom(std::array<double, 16>{m[0], m[1], m[2], 0.01, m[4], m[5], m[6], 0.02, m[8], m[9],
                                             m[10], 0.03, m[12], m[13], m[14], 1.5});
    Matrix3D inverse = m;
    ASSERT_TRUE(inverse.invert());
    Matrix3D product = m;
    product.append(inverse);
    expectNearIdentity(product);
    // The determinants of a matrix and its inverse multiply to 1.
    EXPECT_NEAR(m.determinant() * inverse.determinant(), 1, 1e-12);

    Matrix3D scale;
    scale.appendScale(2, 3, 4);
    // A pure scale has determinant 2 * 3 * 4 = 24.
    EXPECT_EQ(scale.determinant(), 24);
}

TEST(Matrix3D, SingularMatrixIsNotInverted) {
    Matrix3D flat;
    // The zero y scale makes the matrix singular.
    flat.appendScale(2, 0, 1);
    flat.appendTranslation(3, 4, 5);
    Matrix3D before = flat;
    EXPECT_EQ(flat.determinant(), 0);
    // invert reports failure with false and leaves the matrix as it was.
    EXPECT_FALSE(flat.invert());
    EXPECT_EQ(flat, before);
}

TEST(Matrix3D, TransformVectorKeepsWAndDeltaDropsTranslation) {
    // Column by column, so the bottom row is (0, 0, 0.5, 2) and the new w is 0.5 * z + 2 * w.
    std::array<double, 16> raw{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.5, 10, 20, 30, 2};
    Matrix3D m(raw);
    // The input's w of 99 is not used; w is taken as 1, giving x = 1 + 10 and w = 0.5 * 4 + 2 * 1
    // = 4.
    EXPECT_EQ(m.transformVector({1, 2, 4, 99}), Vector3D(11, 22, 34, 4));
    // deltaTransformVector applies only the upper 3x3 part and returns w = 0.
    EXPECT_EQ(m.deltaTransformVector({1, 2, 4, 99}), Vector3D(1, 2, 4, 0));
    m.identity();
    EXPECT_EQ(m, Matrix3D());
}

TEST(Vector3D, Operations) {
    Vector3D v(3, 4, 12, 7);
    EXPECT_EQ(v.length(), 13);
    // normalize returns the length it had; w is left out of the length (3, 4, 12 gives 13) and
    // left unchanged.
    EXPECT_EQ(v.normalize(), 13);
    EXPECT_EQ(v, Vector3D(3.0 / 13, 4.0 / 13, 12.0 / 13, 7));
    Vector3D zero;
    // A zero vector stays zero and returns length 0 rather than dividing by zero.
    EXPECT_EQ(zero.normalize(), 0);
    EXPECT_EQ(zero, Vector3D());

    EXPECT_EQ(Vector3D::X_AXIS.crossProduct(Vector3D::Y_AXIS), Vector3D(0, 0, 1, 1));
    EXPECT_EQ(Vector3D::Y_AXIS.crossProduct(Vector3D::X_AXIS), Vector3D(0, 0, -1, 1));
    // dotProduct leaves out w: 4 + 10 + 18 = 32.
    EXPECT_EQ(Vector3D(1, 2, 3, 9).dotProduct({4, 5, 6, 9}), 32);
    // add and subtract give w = 0 whatever the operands' w.
    EXPECT_EQ(Vector3D(1, 2, 3, 9).add({1, 1, 1, 1}), Vector3D(2, 3, 4, 0));
    EXPECT_EQ(Vector3D(1, 2, 3, 9).subtract({1, 1, 1, 1}), Vector3D(0, 1, 2, 0));
    Vector3D s(1, 2, 3, 4);
    // scaleBy leaves w unchanged.
    s.scaleBy(2);
    EXPECT_EQ(s, Vector3D(2, 4, 6, 4));
    EXPECT_TRUE(Vector3D(1, 2, 3, 4).equals({1, 2, 3, 5}));
    // equals ignores w unless its second argument asks for all four components.
    EXPECT_FALSE(Vector3D(1, 2, 3, 4).equals({1, 2, 3, 5}, true));
}

} // namespace
