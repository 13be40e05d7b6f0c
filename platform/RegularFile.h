#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads a whole file that comes from outside the program (a saved record, a configuration, a
// script, an asset) so that no file can stall or flood it. Only a regular file is opened (a
// link to one is followed); a folder, a pipe or a device is reported without being read, and
// never by waiting on the open; no more than the caller's cap is read.
class RegularFile {
public:
    RegularFile() = delete;

    enum class Found {
        // The whole file is in `bytes`.
        File,
        // Nothing by that name (or a part of its folder path is missing).
        Missing,
        Folder,
        // A pipe, a device or a socket.
        Special,
        // More bytes than the cap.
        TooLarge,
        // It could not be opened or read (no permission, a read error).
        Unreadable,
    };

    struct Contents {
        Found found = Found::Unreadable;
        std::string bytes;
        // Unless a file was read, what was found, in words a log line can carry: "a folder",
        // "not a regular file", "larger than N bytes", or the system's reason.
        std::string problem;

        explicit operator bool() const noexcept { return found == Found::File; }
    };

    [[nodiscard]] static Contents read(const std::string& path, std::size_t maxBytes);
    // What `read` would find, looked at without opening the file (`bytes` stays empty): for a
    // path handed to a library that opens it itself.
    [[nodiscard]] static Contents look(const std::string& path, std::size_t maxBytes);
};

} // namespace platform
