/*
 * Picks a store link from the shell's platform code. Codes 2 and 3 share the _ios link key, 4
 * takes the _android one, and any other code opens nothing.
 */
#include "screens/SiblingGame.h"

#include "game/R.h"
#include "game/Shell.h"
#include "screens/Strings.h"

namespace zolvane {

void SiblingGame::openStorePage() {
    switch (R::main->os()) {
    case 2:
    case 3:
        R::openLink(Strings::str("quelm_link_ios"));
        break;
    case 4:
        R::openLink(Strings::str("quelm_link_android"));
        break;
    default:
        break;
    }
}

} // namespace zolvane
