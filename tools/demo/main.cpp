// The framework demo: shows what the framework can do so far.
#include "platform/Log.h"

int main() {
    platform::trace("Zolvane framework demo");
    return 0;
}
