#include "render/FragmentFilter.h"

namespace engine {

FragmentFilter::~FragmentFilter() = default;

void FragmentFilter::dispose() {
    if (mDisposed) return;
    mDisposed = true;
    disposeResources();
}

} // namespace engine
