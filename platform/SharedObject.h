#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Object.h"

namespace platform {

// A local shared object: named data that outlives the process. Each name is one JSON file,
// "<name>.json", in the data directory. The first `getLocal` of a name in a process reads the
// file; every later one returns the same object, so code that keeps a reference into `data()`
// sees what others write there.
//
// `flush` writes the whole object atomically: a temporary file is written and synced, renamed
// over the old file and the directory synced, so a process killed at any instant leaves either
// the previous file or the new one. Numbers JSON cannot hold (NaN, infinities) are written as
// null. A file that does not parse as a JSON object, is no regular file (a pipe, a device) or is
// larger than `kMaxFileSize` is moved aside ("<name>.json.damaged", then ".damaged.1", ...)
// with a logged line that says what it was, and the object starts empty; a folder in its place
// stays where it is. Nothing is raised, and nothing waits on a pipe.
class SharedObject : public Object {
public:
    // Far above any record the game writes, its largest being the analytics queue of at most a
    // few hundred small events.
    static constexpr size_t kMaxFileSize = 4 * 1024 * 1024;

    // The object of that name. A name is 1 to 100 letters, digits, '_', '-' or '.', not
    // starting with '.'; another raises ArgumentError.
    static Ref<SharedObject> getLocal(const std::string& name);

    // The object's fields: always a JSON object.
    nlohmann::json& data() noexcept { return mData; }
    const nlohmann::json& data() const noexcept { return mData; }

    // Writes the data to its file now, creating the data directory when missing. A failure is
    // logged and answered with false; the data stays as it is.
    bool flush();
    // Flushes every object this process has opened (on deactivation and at exit).
    static void flushAll();

    const std::string& name() const noexcept { return mName; }
    std::string path() const;

    // The folder of the files: set before the first `getLocal`; by default $XDG_DATA_HOME/zolvane,
    // else $HOME/.local/share/zolvane.
    static const std::string& directory();
    static void setDirectory(std::string directory);
    // Forgets every object opened so far, unsaved changes included: the next `getLocal` of a
    // name reads its file again (tests, and a second start within one process).
    static void reset();

    // Framework of `getLocal`: an object with the name and the data read from its file.
    SharedObject(std::string name, nlohmann::json data);

private:
    static nlohmann::json load(const std::string& name);

    std::string mName;
    nlohmann::json mData;
};

} // namespace platform
