#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

// Things that are not files, put where a program expects one of its own: reading any of them
// the plain way waits forever (a pipe without a writer), never ends (a device) or fails late.
namespace testing_support {

struct HostileFile {
    const char* name;
    // What a reader that looks first should say it found.
    const char* found;
    // Puts it at `path`; false when the system refused.
    bool (*make)(const std::filesystem::path& path);
};

inline const std::vector<HostileFile>& hostileFiles() {
    static const std::vector<HostileFile> files{
        {"a pipe", "not a regular file",
         [](const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; }},
        {"a link to /dev/zero", "not a regular file",
         [](const std::filesystem::path& path) {
             std::error_code error;
             std::filesystem::create_symlink("/dev/zero", path, error);
             return !error;
         }},
        {"a link to /dev/urandom", "not a regular file",
         [](const std::filesystem::path& path) {
             std::error_code error;
             std::filesystem::create_symlink("/dev/urandom", path, error);
             return !error;
         }},
        {"a folder", "a folder",
         [](const std::filesystem::path& path) {
             std::error_code error;
             return std::filesystem::create_directory(path, error);
         }},
    };
    return files;
}

} // namespace testing_support
