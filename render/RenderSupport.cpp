#include "render/RenderSupport.h"

#include <cmath>

#include "platform/ByteArray.h"
#include "platform/Context3D.h"
#include "platform/Error.h"
#include "platform/Number.h"
#include "platform/Program3D.h"
#include "platform/TextureBase.h"
#include "render/BlendMode.h"
#include "render/ConcreteTexture.h"
#include "render/Engine.h"
#include "render/QuadBatch.h"
#include "render/ShaderAssembler.h"
#include "render/Texture.h"
#include "scene/DisplayObject.h"
#include "scene/Internal.h"
#include "scene/MatrixUtil.h"
#include "scene/MissingContextError.h"
#include "scene/Quad.h"
#include "scene/RectangleUtil.h"
#include "scene/Stage.h"

namespace engine {

namespace {

ShaderAssembler& assembler() {
    static ShaderAssembler shared(false);
    return shared;
}

// The support's batches are its own: nobody reads their vertices back.
platform::Ref<QuadBatch> newBatch() {
    auto batch = platform::make<QuadBatch>();
    batch->setUploadOnly(Internal());
    return batch;
}

} // namespace

RenderSupport::RenderSupport() {
    mQuadBatches.push_back(newBatch());
    loadIdentity();
    setOrthographicProjection(0, 0, 400, 300);
}

RenderSupport::~RenderSupport() = default;

void RenderSupport::dispose() {
    for (auto& batch : mQuadBatches)
        batch->dispose();
}

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    Engine* engine = Engine::current();
    Stage* stage = engine ? engine->stage() : nullptr;
    if (!stage) {
        setProjectionMatrix(x, y, width, height, width, height, nullptr);
        return;
    }
    setProjectionMatrix(x, y, width, height, stage->stageWidth(), stage->stageHeight(),
                        &stage->cameraPosition());
}

void RenderSupport::setProjectionMatrix(double x, double y, double width, double height, double stageWidth,
                                        double stageHeight, const platform::Vector3D* cameraPos) {
    if (stageWidth <= 0) stageWidth = width;
    if (stageHeight <= 0) stageHeight = height;
    platform::Vector3D camera;
    if (cameraPos)
        camera = *cameraPos;
    else
        camera = platform::Vector3D(stageWidth / 2, stageHeight / 2, stageWidth / std::tan(0.5) * 0.5);

    mProjectionMatrix.setTo(2.0 / width, 0, 0, -2.0 / height, -(2 * x + width) / width,
                            (2 * y + height) / height);

    double focalLength = std::fabs(camera.z);
    double offsetX = camera.x - stageWidth / 2;
    double offsetY = camera.y - stageHeight / 2;
    double far = focalLength * 20;
    double near = 1;
    double scaleX = stageWidth / width;
    double scaleY = stageHeight / height;
    platform::Matrix3D::RawData data{};
    data[0] = 2 * focalLength / stageWidth;
    data[5] = -2 * focalLength / stageHeight;
    data[10] = far / (far - near);
    data[14] = -far * near / (far - near);
    data[11] = 1;
    data[0] *= scaleX;
    data[5] *= scaleY;
    data[8] = scaleX - 1 - 2 * scaleX * (x - offsetX) / stageWidth;
    data[9] = 1 - scaleY + 2 * scaleY * (y - offsetY) / stageHeight;
    mProjectionMatrix3D.setRawData(data);
    mProjectionMatrix3D.prependTranslation(-stageWidth / 2 - offsetX, -stageHeight / 2 - offsetY,
                                           focalLength);

    applyClipRect();
}

void RenderSupport::setProjectionMatrix(const platform::Matrix& matrix) {
    mProjectionMatrix.copyFrom(matrix);
    applyClipRect();
}

void RenderSupport::loadIdentity() {
    mModelViewPending = false;
    mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)].identity();
    mModelViewMatrix3D.identity();
}

void RenderSupport::translateMatrix(double dx, double dy) {
    MatrixUtil::prependTranslation(currentModelView(), dx, dy);
}
void RenderSupport::rotateMatrix(double angle) {
    MatrixUtil::prependRotation(currentModelView(), angle);
}
void RenderSupport::scaleMatrix(double sx, double sy) {
    MatrixUtil::prependScale(currentModelView(), sx, sy);
}
void RenderSupport::prependMatrix(const platform::Matrix& matrix) {
    MatrixUtil::prependMatrix(currentModelView(), matrix);
}

void RenderSupport::transformMatrix(DisplayObject* object) {
    auto top = static_cast<std::size_t>(mMatrixStackSize);
    if (mModelViewPending) {
        mModelViewPending = false;
        MatrixUtil::prependMatrix(mMatrixStack[top - 1], object->transformationMatrix(), mMatrixStack[top]);
    } else {
        MatrixUtil::prependMatrix(mMatrixStack[top], object->transformationMatrix());
    }
}

void RenderSupport::copyModelViewFromBelow() noexcept {
    mModelViewPending = false;
    auto top = static_cast<std::size_t>(mMatrixStackSize);
    mMatrixStack[top].copyFrom(mMatrixStack[top - 1]);
}

void RenderSupport::pushMatrix() {
    // A pending top is made real first: the new entry starts from it.
    if (mModelViewPending) copyModelViewFromBelow();
    ++mMatrixStackSize;
    if (mMatrixStack.size() <= static_cast<std::size_t>(mMatrixStackSize)) growMatrixStack();
    mModelViewPending = true;
}

void RenderSupport::growMatrixStack() {
    mMatrixStack.emplace_back();
}

void RenderSupport::popMatrix() {
    if (mMatrixStackSize == 0) throw platform::IllegalOperationError("Cannot pop an empty matrix stack");
    --mMatrixStackSize;
    mModelViewPending = false;
}

void RenderSupport::resetMatrix() {
    mMatrixStackSize = 0;
    mMatrixStack3DSize = 0;
    loadIdentity();
}

const platform::Matrix& RenderSupport::mvpMatrix() {
    mMvpMatrix.copyFrom(currentModelView());
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

void RenderSupport::transformMatrix3D(DisplayObject* object) {
    platform::Matrix& modelView = currentModelView();
    platform::Matrix3D converted;
    MatrixUtil::convertTo3D(modelView, converted);
    mModelViewMatrix3D.prepend(converted);
    mModelViewMatrix3D.prepend(object->transformationMatrix3D());
    modelView.identity();
}

void RenderSupport::pushMatrix3D() {
    if (static_cast<int>(mMatrixStack3D.size()) < mMatrixStack3DSize + 1) mMatrixStack3D.emplace_back();
    mMatrixStack3D[static_cast<std::size_t>(mMatrixStack3DSize++)].copyFrom(mModelViewMatrix3D);
}

void RenderSupport::popMatrix3D() {
    if (mMatrixStack3DSize == 0) throw platform::IllegalOperationError("Cannot pop an empty matrix stack");
    mModelViewMatrix3D.copyFrom(mMatrixStack3D[static_cast<std::size_t>(--mMatrixStack3DSize)]);
}

const platform::Matrix3D& RenderSupport::mvpMatrix3D() {
    if (mMatrixStack3DSize == 0) {
        MatrixUtil::convertTo3D(mvpMatrix(), mMvpMatrix3D);
    } else {
        platform::Matrix3D converted;
        mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
        mMvpMatrix3D.prepend(mModelViewMatrix3D);
        mMvpMatrix3D.prepend(MatrixUtil::convertTo3D(currentModelView(), converted));
    }
    return mMvpMatrix3D;
}

void RenderSupport::applyBlendMode(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, *mBlendMode);
}

void RenderSupport::setBlendMode(const std::string& value) {
    // Every object drawn sets its mode and its parent's afterwards: mostly "auto" or the mode
    // already set, both recognised by address before anything else.
    if (&value == mBlendMode || &value == mAutoName) return;
    storeBlendMode(value);
}

void RenderSupport::storeBlendMode(const std::string& value) {
    if (const std::string* standard = BlendMode::standardName(value)) {
        if (standard != mAutoName) mBlendMode = standard;
        return;
    }
    mOwnBlendMode = value;
    mBlendMode = &mOwnBlendMode;
}

void RenderSupport::setRenderTarget(Texture* target, int antiAliasing) {
    mRenderTarget = target;
    applyClipRect();
    platform::Context3D* context = Engine::currentContext();
    if (!context) return;
    if (target)
        context->setRenderToTexture(target->base(), false, antiAliasing, 0, 0);
    else
        context->setRenderToBackBuffer();
}

platform::Rectangle& RenderSupport::pushClipRect(const platform::Rectangle& rectangle) {
    auto index = static_cast<std::size_t>(mClipRectStackSize);
    if (mClipRectStack.size() <= index) mClipRectStack.emplace_back();
    platform::Rectangle& entry = mClipRectStack[index];
    entry.copyFrom(rectangle);
    if (index > 0) RectangleUtil::intersect(entry, mClipRectStack[index - 1], entry);
    ++mClipRectStackSize;
    applyClipRect();
    return entry;
}

void RenderSupport::popClipRect() {
    // Unlike the matrix stacks, popping an empty clip stack is defined: nothing happens.
    if (mClipRectStackSize == 0) return;
    --mClipRectStackSize;
    applyClipRect();
}

void RenderSupport::applyClipRect() {
    finishQuadBatch();
    platform::Context3D* context = Engine::currentContext();
    if (!context) return;
    if (mClipRectStackSize == 0) {
        context->setScissorRectangle(std::nullopt);
        return;
    }
    const platform::Rectangle& rect = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)];
    int width = 0;
    int height = 0;
    if (mRenderTarget) {
        width = platform::toInt32(mRenderTarget->root()->nativeWidth());
        height = platform::toInt32(mRenderTarget->root()->nativeHeight());
    } else {
        width = Engine::current()->backBufferWidth();
        height = Engine::current()->backBufferHeight();
    }
    platform::Point point;
    platform::Rectangle clipRect;
    MatrixUtil::transformCoords(mProjectionMatrix, rect.x, rect.y, point);
    clipRect.x = width * (0.5 + point.x * 0.5);
    clipRect.y = height * (0.5 - point.y * 0.5);
    MatrixUtil::transformCoords(mProjectionMatrix, rect.right(), rect.bottom(), point);
    clipRect.width = width * (0.5 + point.x * 0.5) - clipRect.x;
    clipRect.height = height * (0.5 - point.y * 0.5) - clipRect.y;
    platform::Rectangle bufferRect(0, 0, width, height);
    platform::Rectangle scissorRect;
    RectangleUtil::intersect(clipRect, bufferRect, scissorRect);
    // A clip that shows nothing still needs a valid scissor.
    if (scissorRect.width < 1 || scissorRect.height < 1) scissorRect.setTo(0, 0, 1, 1);
    context->setScissorRectangle(scissorRect);
}

void RenderSupport::batchQuad(Quad* quad, double parentAlpha, Texture* texture,
                              const std::string& smoothing) {
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    if (current->isStateChange(quad->tinted(), parentAlpha, texture, smoothing, *mBlendMode, 1,
                               quad->premultipliedAlpha()))
        finishQuadBatch();
    current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    current->addQuad(quad, parentAlpha, texture, smoothing, &currentModelView(), *mBlendMode);
}

void RenderSupport::batchQuadBatch(QuadBatch* quadBatch, double parentAlpha) {
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    if (current->isStateChange(quadBatch->tinted(), parentAlpha, quadBatch->texture(), quadBatch->smoothing(),
                               *mBlendMode, quadBatch->numQuads(), quadBatch->premultipliedAlpha()))
        finishQuadBatch();
    current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    current->addQuadBatch(quadBatch, parentAlpha, &currentModelView(), *mBlendMode);
}

void RenderSupport::finishQuadBatch() {
    QuadBatch* current = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    if (current->numQuads() == 0) return;
    if (mMatrixStack3DSize != 0) {
        mMvpMatrix3D.copyFrom(mProjectionMatrix3D);
        mMvpMatrix3D.prepend(mModelViewMatrix3D);
        current->renderCustom(mMvpMatrix3D, 1.0, nullptr);
    } else {
        current->renderCustom(mProjectionMatrix3D, 1.0, nullptr);
    }
    current->reset();
    ++mCurrentQuadBatchID;
    ++mDrawCount;
    if (static_cast<int>(mQuadBatches.size()) <= mCurrentQuadBatchID) mQuadBatches.push_back(newBatch());
}

void RenderSupport::nextFrame() {
    resetMatrix();
    trimQuadBatches();
    mCurrentQuadBatchID = 0;
    mBlendMode = BlendMode::standardName(BlendMode::NORMAL);
    mDrawCount = 0;
}

void RenderSupport::trimQuadBatches() {
    std::size_t used = static_cast<std::size_t>(mCurrentQuadBatchID) + 1;
    std::size_t total = mQuadBatches.size();
    if (total >= 16 && total > 2 * used) {
        for (std::size_t n = total - used; n > 0; --n) {
            mQuadBatches.back()->dispose();
            mQuadBatches.pop_back();
        }
    }
}

void RenderSupport::transformMatrixForObject(platform::Matrix& matrix, DisplayObject* object) {
    MatrixUtil::prependMatrix(matrix, object->transformationMatrix());
}

void RenderSupport::setDefaultBlendFactors(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, "normal");
}

void RenderSupport::setBlendFactors(bool premultipliedAlpha, const std::string& blendMode) {
    const BlendMode::Factors& factors = BlendMode::getBlendFactors(blendMode, premultipliedAlpha);
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    context->setBlendFactors(factors[0], factors[1]);
}

void RenderSupport::clearContext(std::uint32_t rgb, double alpha) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError();
    context->clear(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha,
                   1.0, 0, 0xffffffff);
}

Ref<platform::Program3D> RenderSupport::assembleAgal(const std::string& vertexShader,
                                                     const std::string& fragmentShader,
                                                     Ref<platform::Program3D> resultProgram) {
    if (!resultProgram) {
        platform::Context3D* context = Engine::currentContext();
        if (!context) throw MissingContextError();
        resultProgram = context->createProgram();
    }
    // A source the assembler refuses yields no usable bytecode: report it instead of uploading.
    ShaderAssembler& shared = assembler();
    platform::ByteArray vertexCode = shared.assemble("vertex", vertexShader, 1, false);
    if (!shared.error().empty()) throw platform::Error(shared.error());
    platform::ByteArray fragmentCode = shared.assemble("fragment", fragmentShader, 1, false);
    if (!shared.error().empty()) throw platform::Error(shared.error());
    resultProgram->upload(vertexCode, fragmentCode);
    return resultProgram;
}

std::string RenderSupport::getTextureLookupFlags(const std::string& format, bool mipMapping, bool repeat,
                                                 const std::string& smoothing) {
    std::string options = "<2d,";
    options += repeat ? "repeat" : "clamp";
    if (format == "compressed")
        options += ",dxt1";
    else if (format == "compressedAlpha")
        options += ",dxt5";
    if (smoothing == "none")
        options += mipMapping ? ",nearest,mipnearest" : ",nearest,mipnone";
    else if (smoothing == "bilinear")
        options += mipMapping ? ",linear,mipnearest" : ",linear,mipnone";
    else
        options += mipMapping ? ",linear,miplinear" : ",linear,mipnone";
    return options + ">";
}

} // namespace engine
