/*
 * Tests the 2D and 3D matrix helpers against hand-worked numbers and against Matrix's own concat
 * and rotate. Several cases check that an overload with an output argument fills and returns that
 * same object, even when it aliases an input. The 2D-to-3D conversion is checked both ways,
 * including the 4x4 cells that a 2D matrix leaves at 0 or 1.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "scene/MatrixUtil.h"
#include "tests/support/Numbers.h"

namespace {

using engine::MatrixUtil;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Vector3D;

using testing_support::kPi;

TEST(MatrixUtil, TransformCoordsFillsTheCallersPoint) {
    EXPECT_EQ(MatrixUtil::transformCoords(Matrix(), 3, 4), Point(3, 4));

    Matrix m(2, 1, -1, 3, 10, 20);
    Point result(99, 99);
    Point& returned = MatrixUtil::transformCoords(m, 3, 4, result);
    EXPECT_EQ(&returned, &result);
    // With a=2, b=1, c=-1, d=3, tx=10, ty=20, the point (3,4) maps to x = 2·3 - 4 + 10 = 12 and y
    // = 3 + 3·4 + 20 = 35.
    EXPECT_EQ(result, Point(2 * 3 - 4 + 10, 3 + 12 + 20));

    // The result may be the input point itself.
    Point p(3, 4);
    MatrixUtil::transformPoint(m, p, p);
    EXPECT_EQ(p, result);
    EXPECT_EQ(MatrixUtil::transformPoint(m, {3, 4}), result);
}

TEST(MatrixUtil, PrependTranslationAndScale) {
    Matrix m(2, 0, 0, 2, 10, 0);
    // The translation acts before the existing scale of 2, so tx grows by 2·1, from 10 to 12.
    MatrixUtil::prependTranslation(m, 1, 0);
    EXPECT_EQ(m, Matrix(2, 0, 0, 2, 12, 0));

    Matrix s(1, 2, 3, 4, 5, 6);
    // Prepending multiplies a and b by 2 and c and d by 3, and leaves tx and ty untouched.
    MatrixUtil::prependScale(s, 2, 3);
    EXPECT_EQ(s, Matrix(2, 4, 9, 12, 5, 6));
}

TEST(MatrixUtil, PrependRotationOfTheIdentity) {
    Matrix m;
    MatrixUtil::prependRotation(m, kPi / 2);
    EXPECT_NEAR(m.a, 0, 1e-16);
    EXPECT_EQ(m.b, 1);
    EXPECT_EQ(m.c, -1);
    EXPECT_NEAR(m.d, 0, 1e-16);
    EXPECT_EQ(m.tx, 0);
    EXPECT_EQ(m.ty, 0);
}

TEST(MatrixUtil, PrependMatrixAppliesTheOtherFirst) {
    Matrix base(2, 0, 0, 3, 10, 20);
    Matrix prep(1, 0, 0, 1, 5, 5);
    MatrixUtil::prependMatrix(base, prep);
    // prep first moves the origin to (5,5); base then scales that to (10,15) and adds (10,20),
    // which gives (20,35).
    EXPECT_EQ(MatrixUtil::transformCoords(base, 0, 0), Point(20, 35));

    // The same as concatenating the old base after prep.
    Matrix a(1.5, 0.25, -0.75, 2, 3, -4);
    Matrix b(0.5, -1, 2, 0.125, 7, 9);
    Matrix viaConcat = b;
    viaConcat.concat(a);
    MatrixUtil::prependMatrix(a, b);
    EXPECT_EQ(a, viaConcat);

    // A matrix prepended to itself is squared, not corrupted half-way.
    Matrix square(1, 2, 3, 4, 5, 6);
    Matrix expected = square;
    expected.concat(square);
    // Passing one matrix as both arguments only works if all of its entries are read before any is
    // overwritten.
    MatrixUtil::prependMatrix(square, square);
    EXPECT_EQ(square, expected);
}

TEST(MatrixUtil, EqualSkewAnglesAreARotation) {
    const double angles[] = {0.3, -1.2, kPi / 2, 2.5};
    for (double theta : angles) {
        Matrix m(1.5, 0.25, -0.75, 2, 3, -4);
        Matrix rotatedAfter = m;
        rotatedAfter.rotate(theta);
        Matrix skewed = m;
        // Equal x and y skew angles must match rotate() applied after m, and prependSkew must
        // match prependRotation, for angles up to and beyond pi/2.
        MatrixUtil::skew(skewed, theta, theta);
        EXPECT_EQ(skewed, rotatedAfter) << theta;

        Matrix rotatedBefore = m;
        MatrixUtil::prependRotation(rotatedBefore, theta);
        Matrix prependSkewed = m;
        MatrixUtil::prependSkew(prependSkewed, theta, theta);
        EXPECT_EQ(prependSkewed, rotatedBefore) << theta;
    }
}

TEST(MatrixUtil, SkewXLeansVerticalLines) {
    Matrix m;
    MatrixUtil::skew(m, kPi / 4, 0);
    Point p = MatrixUtil::transformCoords(m, 0, 1);
    EXPECT_NEAR(p.x, -std::sin(kPi / 4), 1e-15);
    EXPECT_EQ(MatrixUtil::transformCoords(m, 1, 0), Point(1, 0));
}

TEST(MatrixUtil, ConversionTo3DAndBackIsExact) {
    Matrix m(1.1, -0.3, 0.7, 2.9, 123.456, -7.5);
    Matrix3D m3 = MatrixUtil::convertTo3D(m);
    EXPECT_EQ(MatrixUtil::convertTo2D(m3), m);
    // Cells 10 and 15 are the diagonal ones and the listed cells are zero, so the result adds no z
    // term.
    for (std::size_t i : {10, 15})
        EXPECT_EQ(m3[i], 1) << i;
    for (std::size_t i : {2, 3, 6, 7, 8, 9, 11, 14})
        EXPECT_EQ(m3[i], 0) << i;

    // A filled result keeps nothing of its previous contents.
    Matrix3D result;
    result.appendRotation(40, {1, 1, 0});
    result.appendTranslation(1, 2, 3);
    EXPECT_EQ(&MatrixUtil::convertTo3D(m, result), &result);
    EXPECT_EQ(result, m3);

    Matrix flat(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(&MatrixUtil::convertTo2D(m3, flat), &flat);
    EXPECT_EQ(flat, m);
}

TEST(MatrixUtil, TransformCoords3DKeepsW) {
    Matrix3D m(Matrix3D::RawData{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0.5, 1, 2, 3, 5});
    // x = 2·1 + 1 = 3, y = 3·1 + 2 = 5, z = 4·2 + 3 = 11, w = 0.5·2 + 5 = 6. w is returned as is,
    // not divided out.
    EXPECT_EQ(MatrixUtil::transformCoords3D(m, 1, 1, 2), Vector3D(3, 5, 11, 6));

    Vector3D point(1, 1, 2, 123);
    EXPECT_EQ(&MatrixUtil::transformPoint3D(m, point, point), &point);
    EXPECT_EQ(point, Vector3D(3, 5, 11, 6));
}

TEST(MatrixUtil, TransformCoords3DAgreesWithThe2DMatrix) {
    Matrix m(1.1, -0.3, 0.7, 2.9, 123.456, -7.5);
    Vector3D v = MatrixUtil::transformCoords3D(MatrixUtil::convertTo3D(m), 3.25, -8, 0);
    Point p = MatrixUtil::transformCoords(m, 3.25, -8);
    EXPECT_EQ(v, Vector3D(p.x, p.y, 0, 1));
}

} // namespace
