#include "screens/AuthorsLayer.h"

namespace zolvane {

AuthorsLayer::AuthorsLayer() { setVisible(false); }

} // namespace zolvane
