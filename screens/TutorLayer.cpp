#include "screens/TutorLayer.h"

namespace zolvane {

TutorLayer::TutorLayer() { setVisible(false); }

void TutorLayer::hide() { setVisible(false); }

} // namespace zolvane
