#pragma once

// The tree that the display-tree benchmarks work on: the stage, 10 sprites of 10 sprites of
// 9 boxes each (1,010 nodes below the stage), moved, scaled and turned a little at every level.
#include <algorithm>
#include <functional>
#include <vector>

#include "scene/MatrixUtil.h"
#include "scene/Sprite.h"
#include "scene/Stage.h"

namespace bench {

// A leaf of fixed size, as a quad would be.
class Box : public engine::DisplayObject {
public:
    using engine::DisplayObject::getBounds;
    platform::Rectangle& getBounds(engine::DisplayObject* targetSpace,
                                   platform::Rectangle& resultRect) override {
        platform::Matrix matrix;
        getTransformationMatrix(targetSpace, matrix);
        platform::Point corner;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (platform::Point local : {platform::Point(0, 0), platform::Point(20, 0), platform::Point(0, 20),
                                      platform::Point(20, 20)}) {
            engine::MatrixUtil::transformPoint(matrix, local, corner);
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        resultRect.setTo(minX, minY, maxX - minX, maxY - minY);
        return resultRect;
    }
    void render(engine::RenderSupport&, double) override {}
};

struct BoxTree {
    platform::Ref<engine::Stage> stage = platform::make<engine::Stage>(320, 480);
    std::vector<engine::DisplayObject*> leaves;

    // `onContainer` sees the stage and every sprite as it is made.
    explicit BoxTree(const std::function<void(engine::DisplayObject&)>& onContainer = {}) {
        if (onContainer) onContainer(*stage);
        for (int i = 0; i < 10; ++i) {
            auto outer = platform::make<engine::Sprite>();
            outer->setX(i * 30);
            outer->setRotation(0.01 * i);
            if (onContainer) onContainer(*outer);
            stage->addChild(outer);
            for (int j = 0; j < 10; ++j) {
                auto inner = platform::make<engine::Sprite>();
                inner->setY(j * 45);
                inner->setScaleX(0.9);
                if (onContainer) onContainer(*inner);
                outer->addChild(inner);
                for (int k = 0; k < 9; ++k) {
                    auto box = platform::make<Box>();
                    box->setX(k * 3);
                    box->setPivotX(10);
                    box->setRotation(0.1 * k);
                    inner->addChild(box);
                    leaves.push_back(box.get());
                }
            }
        }
    }
    ~BoxTree() { stage->dispose(); }
    BoxTree(const BoxTree&) = delete;
    BoxTree& operator=(const BoxTree&) = delete;
};

} // namespace bench
