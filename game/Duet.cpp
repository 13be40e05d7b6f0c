#include "game/Duet.h"

namespace zolvane {

void Duet::fix() {}

void Duet::die() {}

} // namespace zolvane
