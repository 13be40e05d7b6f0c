#include "platform/SharedObject.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Log.h"
#include "platform/RegularFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Deeper than any record the game writes; a file nested deeper is treated as damaged.
constexpr int kMaxDepth = 64;

struct ObjectRegistry {
    std::string directory;
    bool directorySet = false;
    std::map<std::string, Ref<SharedObject>> objects;
};

ObjectRegistry& objectRegistry() {
    static ObjectRegistry sRegistry;
    return sRegistry;
}

std::string defaultDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return (fs::path(data) / "zolvane").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "zolvane").string();
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// The writer's pid in a temporary's name, as AtomicFile writes it: decimal digits without a
// sign or a leading zero, naming a possible process. Anything else names no writer at all
// (a cast would turn "0" or "4294967296" into the caller's own process group).
std::optional<pid_t> writerOf(const std::string& suffix) {
    constexpr size_t kMaxDigits = std::numeric_limits<pid_t>::digits10 + 1;
    if (suffix.empty() || suffix.size() > kMaxDigits || suffix[0] == '0' ||
        suffix.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long long pid = std::stoll(suffix);
    if (pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(pid);
}

// Temporary files are "<file>.tmp-<pid>"; only one whose writer still runs may be in use.
// The others were left by a kill, or were never a writer's.
void removeStaleTemporaries(const fs::path& file) {
    std::error_code error;
    const std::string prefix = file.filename().string() + ".tmp-";
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::optional<pid_t> pid = writerOf(name.substr(prefix.size()));
        if (!pid || *pid == getpid() || (kill(*pid, 0) != 0 && errno == ESRCH))
            fs::remove(entry.path(), error);
    }
}

// The first free "<file>.damaged", "<file>.damaged.1", ...
fs::path asidePath(const fs::path& file) {
    fs::path aside = file.string() + ".damaged";
    for (int i = 1; fs::exists(aside); ++i)
        aside = file.string() + ".damaged." + std::to_string(i);
    return aside;
}

} // namespace

SharedObject::SharedObject(std::string name, nlohmann::json data)
    : mName(std::move(name)), mData(std::move(data)) {}

Ref<SharedObject> SharedObject::getLocal(const std::string& name) {
    if (!validName(name)) throw ArgumentError("SharedObject.getLocal: invalid name \"" + name + "\"");
    auto& objects = objectRegistry().objects;
    auto found = objects.find(name);
    if (found != objects.end()) return found->second;
    Ref<SharedObject> object = make<SharedObject>(name, load(name));
    objects.emplace(name, object);
    return object;
}

nlohmann::json SharedObject::load(const std::string& name) {
    const fs::path file = fs::path(directory()) / (name + ".json");
    removeStaleTemporaries(file);
    using Found = RegularFile::Found;
    const RegularFile::Contents contents = RegularFile::read(file.string(), kMaxFileSize);
    if (contents.found == Found::Missing) return nlohmann::json::object();
    if (contents.found == Found::Unreadable) {
        trace("SharedObject \"" + name + "\": cannot read " + file.string() + ": " + contents.problem +
              "; starting from defaults");
        return nlohmann::json::object();
    }

    std::string reason = contents.problem;
    if (contents) {
        nlohmann::json data;
        try {
            data = nlohmann::json::parse(
                contents.bytes, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                    if (depth > kMaxDepth)
                        throw Error("nested deeper than " + std::to_string(kMaxDepth) + " levels");
                    return true;
                });
            if (!data.is_object()) reason = "not a JSON object";
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (reason.empty()) return data;
    }

    std::string outcome;
    if (contents.found == Found::Folder) {
        // Someone else's folder is not ours to move; saving fails, with a line, while it is there.
        outcome = "it is left where it is";
    } else {
        const fs::path aside = asidePath(file);
        std::error_code error;
        fs::rename(file, aside, error);
        outcome = error ? "it could not be moved aside: " + error.message() : "moved to " + aside.string();
    }
    trace("SharedObject \"" + name + "\": " + file.string() + " is damaged (" + reason + "); " + outcome +
          "; starting from defaults");
    return nlohmann::json::object();
}

std::string SharedObject::path() const {
    return (fs::path(directory()) / (mName + ".json")).string();
}

bool SharedObject::flush() {
    const fs::path file = path();
    const fs::path folder = file.parent_path();
    auto fail = [this](const std::string& what) {
        trace("SharedObject \"" + mName + "\": " + what);
        return false;
    };
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return fail("cannot create " + folder.string() + ": " + error.message());

    // NaN and the infinities become null; invalid UTF-8 in a text is replaced, not refused.
    const std::string text = mData.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string failure = AtomicFile::write(file.string(), text);
    if (!failure.empty()) return fail(failure);
    return true;
}

void SharedObject::flushAll() {
    for (auto& [name, object] : objectRegistry().objects)
        object->flush();
}

const std::string& SharedObject::directory() {
    ObjectRegistry& r = objectRegistry();
    if (!r.directorySet) {
        r.directory = defaultDirectory();
        r.directorySet = true;
    }
    return r.directory;
}

void SharedObject::setDirectory(std::string directory) {
    ObjectRegistry& r = objectRegistry();
    r.directory = std::move(directory);
    r.directorySet = true;
}

void SharedObject::reset() {
    objectRegistry().objects.clear();
}

} // namespace platform
