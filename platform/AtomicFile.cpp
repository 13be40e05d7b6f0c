/*
 * Replaces a file through a temporary beside it: any stale temporary name is unlinked, a fresh one
 * is created exclusively, filled, synced and closed, then renamed over the target, and finally the
 * folder is fsynced. Each step that fails answers a message naming the path and the strerror text,
 * and the empty string means success. Until the rename succeeds, every failure unlinks the
 * temporary before returning.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

std::string errnoText() {
    return std::strerror(errno);
}

// A single write may take fewer bytes than asked, so this loops until all are written; EINTR is
// retried, and any other error answers false with errno left for the caller's errnoText. Empty
// input answers true without writing.
bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

std::string AtomicFile::write(const std::string& path, std::string_view bytes) {
    const std::filesystem::path file = path;
    // A bare file name has an empty parent path; "." makes the folder sync open the current folder
    // instead.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const std::string temporary = file.string() + ".tmp-" + std::to_string(getpid());
    // The name is this process's own: whatever holds it (a pipe, a link, a file left by a
    // former process of the same pid) is replaced, never written through or waited on.
    ::unlink(temporary.c_str());
    // O_EXCL makes open fail rather than follow anything that appeared at the name after the
    // unlink.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + temporary + ": " + errnoText();
    bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is read here, before close can overwrite it.
    std::string writeError = written ? "" : errnoText();
    // A close failure is reported only when writing had succeeded; otherwise the earlier error is
    // kept.
    if (::close(fd) != 0 && written) {
        written = false;
        writeError = errnoText();
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return "cannot write " + temporary + ": " + writeError;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        std::string renameError = errnoText();
        ::unlink(temporary.c_str());
        return "cannot replace " + file.string() + ": " + renameError;
    }
    // From here the new file is already in place and no temporary exists; a failure means only
    // that the rename may not yet be durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return "cannot sync " + folder.string() + ": " + errnoText();
    bool synced = ::fsync(dir) == 0;
    std::string syncError = synced ? "" : errnoText();
    ::close(dir);
    if (!synced) return "cannot sync " + folder.string() + ": " + syncError;
    return "";
}

} // namespace platform
