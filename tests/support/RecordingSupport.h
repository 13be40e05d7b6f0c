#pragma once

#include <string>
#include <vector>

#include "render/RenderSupport.h"

namespace testing_support {

// A render support that keeps no GPU state and logs every call as one line: "push", "pop",
// "transform <name>", "blend <mode>" (the mode after the call). Leaves drawn through it add
// their own lines.
class RecordingSupport : public engine::RenderSupport {
public:
    std::vector<std::string> log;

    void pushMatrix() override { log.push_back("push"); }
    void popMatrix() override { log.push_back("pop"); }
    void transformMatrix(engine::DisplayObject* object) override;
    const std::string& blendMode() const override { return mBlendMode; }
    void setBlendMode(const std::string& value) override;

private:
    std::string mBlendMode = "normal";
};

} // namespace testing_support
