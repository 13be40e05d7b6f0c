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
    explicit InheritableDescriptors(const std::string& file) : mFile(::open(file.c_str(), O_RDONLY)) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, mSockets) != 0) mSockets[0] = mSockets[1] = -1;
    }
    ~InheritableDescriptors() {
        for (const int fd : {mFile, mSockets[0], mSockets[1]})
            if (fd >= 0) ::close(fd);
    }
    InheritableDescriptors(const InheritableDescriptors&) = delete;
    InheritableDescriptors& operator=(const InheritableDescriptors&) = delete;

    bool held() const noexcept { return mFile >= 0 && mSockets[0] >= 0; }

private:
    int mFile = -1;
    int mSockets[2] = {-1, -1};
};

} // namespace testing_support
