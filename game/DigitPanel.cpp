#include "game/DigitPanel.h"

namespace zolvane {

void DigitPanel::drawNumber(int) {}

} // namespace zolvane
