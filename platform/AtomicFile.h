#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes whole files so that a process killed at any instant leaves either the old file or the
// new one: the bytes go to a temporary file beside it ("<file>.tmp-<pid>"), which is synced,
// renamed over the file, and then the folder is synced so that the rename lasts. The temporary's
// name is the process's own: a file, a link or a pipe found there is replaced, never written
// through.
class AtomicFile {
public:
    AtomicFile() = delete;

    // The folder must exist. Answers the empty text on success, else what failed and why
    // ("cannot write <temporary>: <reason>"); no temporary file is left behind either way.
    static std::string write(const std::string& path, std::string_view bytes);
};

} // namespace platform
