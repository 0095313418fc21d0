#include "sim/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

std::string sizeText(size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileText failed(FileFault fault, std::string error) {
    FileText result;
    result.fault = fault;
    result.error = std::move(error);
    return result;
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileText readRegularFile(const std::string& path, size_t maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for its writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return failed(FileFault::CannotOpen, std::strerror(errno));
    struct stat info = {};
    if (::fstat(file.fd, &info) != 0) return failed(FileFault::ReadError, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return failed(FileFault::NotRegular, "a folder, not a file");
    if (!S_ISREG(info.st_mode)) return failed(FileFault::NotRegular, "not a regular file");
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

    FileText result;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(FileFault::ReadError, std::string("read error: ") + std::strerror(errno));
        if (got == 0) return result;
        if (result.text.size() + size_t(got) > maxBytes)
            return failed(FileFault::TooLarge, "larger than " + sizeText(maxBytes));
        result.text.append(chunk, size_t(got));
    }
}

}  // namespace sim
