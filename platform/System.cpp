#include "platform/System.h"

#include <unistd.h>

#include <fstream>

namespace platform {

uint64_t System::totalMemory() {
    // The second field of statm is the resident set, in pages.
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0;
    uint64_t resident = 0;
    if (!(statm >> size >> resident)) return 0;
    long page = sysconf(_SC_PAGESIZE);
    return resident * static_cast<uint64_t>(page > 0 ? page : 4096);
}

} // namespace platform
