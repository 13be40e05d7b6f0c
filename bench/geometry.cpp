// The geometry hot paths: every display object's bounds and hit test goes through these.
#include <benchmark/benchmark.h>

#include "platform/Matrix3D.h"
#include "scene/MatrixUtil.h"
#include "scene/RectangleUtil.h"

namespace {

using engine::MatrixUtil;
using engine::RectangleUtil;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;

// Each call's x is nudged by the previous result, so every call works on a new input that depends
// on the last output and calls cannot be collapsed into one.
void TransformCoords(benchmark::State& state) {
    Matrix matrix(1.1, 0.2, -0.3, 0.9, 10, 20);
    Point result;
    double x = 0;
    for (auto _ : state) {
        MatrixUtil::transformCoords(matrix, x, 2, result);
        x += result.y * 1e-9;
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(TransformCoords);

// ClobberMemory after DoNotOptimize makes every iteration's bounds count as written to memory, not
// just kept in registers.
void GetBounds(benchmark::State& state) {
    Matrix matrix(1.1, 0.2, -0.3, 0.9, 10, 20);
    Rectangle rect(1, 2, 30, 40);
    Rectangle result;
    for (auto _ : state) {
        RectangleUtil::getBounds(rect, matrix, result);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GetBounds);

// The same matrix is rotated again every iteration, so each call starts from the previous call's
// result.
void PrependRotation(benchmark::State& state) {
    Matrix matrix;
    for (auto _ : state) {
        MatrixUtil::prependRotation(matrix, 0.001);
        benchmark::DoNotOptimize(matrix);
    }
}
BENCHMARK(PrependRotation);

// The Y-axis rotation is appended once per iteration, so the matrix changes every time and the
// transform always reads a new matrix.
void Matrix3DAppendAndTransform(benchmark::State& state) {
    Matrix3D step;
    step.appendRotation(0.1, Vector3D::Y_AXIS);
    Matrix3D matrix;
    for (auto _ : state) {
        matrix.append(step);
        Vector3D v = MatrixUtil::transformCoords3D(matrix, 1, 2, 3);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(Matrix3DAppendAndTransform);

// The inverse is copied fresh from the scaled, rotated and translated matrix each iteration, so
// every invert starts from the same input instead of flipping back and forth.
void Matrix3DInvert(benchmark::State& state) {
    Matrix3D matrix;
    matrix.appendScale(2, 3, 4);
    matrix.appendRotation(33, {1, 2, 3});
    matrix.appendTranslation(5, 6, 7);
    for (auto _ : state) {
        Matrix3D inverse = matrix;
        benchmark::DoNotOptimize(inverse.invert());
        benchmark::DoNotOptimize(inverse);
    }
}
BENCHMARK(Matrix3DInvert);

} // namespace

BENCHMARK_MAIN();
