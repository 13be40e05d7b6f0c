#include "screens/TutorLayer.h"

namespace zolvane {

TutorLayer::TutorLayer() { setVisible(false); }

} // namespace zolvane
