// A stand-in for a desktop tool (xdg-open, xdg-mime, linked under its name): notes the
// descriptors it was started with in the file that $ZOLVANE_DESCRIPTOR_LIST names, one a line,
// its number and what it refers to, and ends well. A shell script would list its own as well.
//
//   descriptor_lister [ARGUMENTS...]
#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/helpers/DescriptorList.h"

int main() {
    const char* list = std::getenv(testing_support::kDescriptorListVariable);
    if (!list) return 2;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return 1;
    std::string lines;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const int fd = std::stoi(name);
        // The listing's own descriptor is no inherited one.
        if (fd != dirfd(folder)) lines += name + " " + testing_support::referent(fd) + "\n";
    }
    closedir(folder);
    std::ofstream(list) << lines;
    return 0;
}
