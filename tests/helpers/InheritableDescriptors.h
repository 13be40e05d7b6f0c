#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// A file and both ends of a socket pair, held without close-on-exec while it lives, as a library
// of the game's may hold them: a child started meanwhile gets them unless it is kept from them.
class InheritableDescriptors {
public:
    explicit InheritableDescriptors(const std::string& file)
        : mFile(aboveStandard(::open(file.c_str(), O_RDONLY))) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, mSockets) != 0) mSockets[0] = mSockets[1] = -1;
        for (int& socket : mSockets)
            socket = aboveStandard(socket);
    }
    ~InheritableDescriptors() {
        for (const int fd : {mFile, mSockets[0], mSockets[1]})
            if (fd >= 0) ::close(fd);
    }
    InheritableDescriptors(const InheritableDescriptors&) = delete;
    InheritableDescriptors& operator=(const InheritableDescriptors&) = delete;

    bool held() const noexcept { return mFile >= 0 && mSockets[0] >= 0 && mSockets[1] >= 0; }

private:
    // Where the test runs without a standard stream, a descriptor would take its number and go to
    // the child as that stream; it is moved above them.
    static int aboveStandard(int fd) {
        if (fd < 0 || fd > STDERR_FILENO) return fd;
        const int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
        ::close(fd);
        return moved;
    }

    int mFile = -1;
    int mSockets[2] = {-1, -1};
};

} // namespace testing_support
