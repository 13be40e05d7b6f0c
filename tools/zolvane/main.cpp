// The game: in a window, or headless for tests and replays (see docs/HARNESS.md).
#include "shell/Harness.h"

int main(int argc, char** argv) {
    return zolvane::Harness::main(argc, argv);
}
