#pragma once

#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

// The descriptors of a program the game started, as tests/helpers/descriptor_lister notes them.
namespace testing_support {

// Names the file the lister writes.
inline constexpr const char* kDescriptorListVariable = "ZOLVANE_DESCRIPTOR_LIST";

// Each descriptor with what it refers to: a path, "pipe:[inode]" or "socket:[inode]".
using DescriptorList = std::map<int, std::string>;

// What this process's descriptor `fd` refers to; empty when it is closed.
inline std::string referent(int fd) {
    char target[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// The list as the lister wrote it: a line per descriptor, its number, a blank and its referent.
inline DescriptorList readDescriptorList(const std::string& path) {
    DescriptorList list;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos) list[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
    }
    return list;
}

// The standard streams this process holds, as a child that inherits them lists them.
inline DescriptorList standardStreams() {
    DescriptorList streams;
    for (int fd = 0; fd <= 2; ++fd)
        if (std::string target = referent(fd); !target.empty()) streams[fd] = target;
    return streams;
}

} // namespace testing_support
