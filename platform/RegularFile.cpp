#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

using Contents = RegularFile::Contents;
using Found = RegularFile::Found;

Contents outcome(Found found, std::string problem) {
    Contents contents;
    contents.found = found;
    contents.problem = std::move(problem);
    return contents;
}

Contents systemFailure(int error) {
    const Found found = error == ENOENT || error == ENOTDIR ? Found::Missing : Found::Unreadable;
    return outcome(found, std::strerror(error));
}

std::string tooLarge(std::size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes) + " bytes";
}

// What stands in the way of reading a file of that kind and size; a file when nothing does.
Contents judge(const struct stat& info, std::size_t maxBytes) {
    if (S_ISDIR(info.st_mode)) return outcome(Found::Folder, "a folder");
    if (!S_ISREG(info.st_mode)) return outcome(Found::Special, "not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return outcome(Found::TooLarge, tooLarge(maxBytes));
    return outcome(Found::File, "");
}

} // namespace

RegularFile::Contents RegularFile::look(const std::string& path, std::size_t maxBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return systemFailure(errno);
    return judge(info, maxBytes);
}

RegularFile::Contents RegularFile::read(const std::string& path, std::size_t maxBytes) {
    // Looked at before the open, so that a device or a pipe is never opened at all.
    if (Contents verdict = look(path, maxBytes); !verdict) return verdict;

    // Should a pipe have taken the name meanwhile, the open still returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return systemFailure(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return systemFailure(errno);
    if (Contents verdict = judge(info, maxBytes); !verdict) return verdict;

    // A file may grow while it is read, and the kernel's own files read past their size (none):
    // one byte past the cap tells. The largest cap has no byte past it; it stays as it is rather
    // than wrap round to nothing.
    const std::size_t pastCap = maxBytes == SIZE_MAX ? SIZE_MAX : maxBytes + 1;
    Contents contents;
    contents.found = Found::File;
    contents.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t length = 0;
    for (;;) {
        if (length == contents.bytes.size()) {
            if (length > maxBytes) return outcome(Found::TooLarge, tooLarge(maxBytes));
            contents.bytes.resize(std::min(pastCap, length * 2 + 4096));
        }
        const ssize_t got = ::read(fd, contents.bytes.data() + length, contents.bytes.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return systemFailure(errno);
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > maxBytes) return outcome(Found::TooLarge, tooLarge(maxBytes));
    contents.bytes.resize(length);
    return contents;
}

} // namespace platform
