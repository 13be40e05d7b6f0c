#include "screens/AuthorsLayer.h"

namespace zolvane {

AuthorsLayer::AuthorsLayer() { setVisible(false); }

void AuthorsLayer::hide() { setVisible(false); }

} // namespace zolvane
