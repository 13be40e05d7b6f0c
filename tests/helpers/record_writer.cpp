// The writer of the shared-object kill test: writes numbered records of the shared object
// "data" in FOLDER in a loop, announcing each on standard output (one byte) before writing it,
// until it is killed.
//
//   record_writer FOLDER
#include <unistd.h>

#include <vector>

#include "platform/SharedObject.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    platform::SharedObject::setDirectory(argv[1]);
    auto data = platform::SharedObject::getLocal("data");
    long number = data->data().value("counter", 0L);
    for (;;) {
        ++number;
        data->data() = {{"counter", number}, {"payload", std::vector<long>(2000, number)}};
        const char announce = 'w';
        if (write(1, &announce, 1) != 1) return 1;
        data->flush();
    }
}
