// The writer of the analytics kill test: starts the analytics client on the store in FOLDER,
// then queues numbered design events in a loop (numbering on from the newest one it restored),
// announcing each on standard output (one byte) once its queuing has returned, until it is
// killed.
//
//   analytics_writer FOLDER
#include <unistd.h>

#include "platform/SharedObject.h"
#include "shell/AnalyticsCore.h"
#include "shell/AnalyticsMobile.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    platform::SharedObject::setDirectory(argv[1]);
    zolvane::AnalyticsMobile::init("9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4b3a2f1e0d",
                                   "0a9b8c7d6e5f40312a2b3c4d5e6f7a8b", "1.2");
    const nlohmann::json design = zolvane::AnalyticsMobile::core()->eventQueue()["design"];
    double number = design.empty() ? 0 : design.back()["value"].get<double>();
    for (;;) {
        zolvane::AnalyticsMobile::newDesignEvent("kill test", ++number);
        const char announce = 'q';
        if (write(1, &announce, 1) != 1) return 1;
    }
}
