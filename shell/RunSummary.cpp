#include "shell/RunSummary.h"

#include <fstream>

#include "game/Game.h"
#include "game/R.h"
#include "platform/Error.h"
#include "platform/Navigation.h"
#include "platform/ServiceCalls.h"
#include "platform/SharedObject.h"
#include "shell/MainIOS.h"

namespace zolvane {

using nlohmann::json;

nlohmann::json RunSummary::collect(int frames, const MainIOS& shell) const {
    json sounds = json::array();
    for (const auto& play : mSounds.plays()) {
        const std::string name = R::soundName(play.sound.get());
        sounds.push_back(name.empty() ? "unknown" : name);
    }
    json summary{
        {"frames", frames},
        {"record", platform::SharedObject::getLocal("data")->data()},
        {"services", shell.serviceCalls()},
        {"clients", platform::ServiceCalls::all()},
        {"sounds", sounds},
        {"links", platform::Navigation::requested()},
    };
    if (const Game* game = R::game) {
        summary["mode"] = game->mode;
        summary["playmode"] = game->playmode;
        summary["score"] = game->scores();
        summary["speed"] = game->speed;
    }
    return summary;
}

void RunSummary::write(const nlohmann::json& summary, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << summary.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    out.close();
    if (!out) throw platform::Error("Cannot write the summary " + path);
}

} // namespace zolvane
