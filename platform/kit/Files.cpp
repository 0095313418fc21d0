#include "kit/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

namespace {

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

int refusal(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

}  // namespace

int readFile(const std::string& path, std::size_t maxBytes, bool regularOnly,
             const std::function<bool(const char* data, std::size_t size)>& onChunk) {
    // Non-blocking only while opening: a FIFO without a writer is not waited for.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return errno;
    if (regularOnly) {
        struct stat info = {};
        if (::fstat(file.fd, &info) != 0) return errno;
        if (const int error = refusal(info)) return error;
    }
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    char chunk[1 << 16];
    std::size_t total = 0;
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        total += std::size_t(got);
        if (total > maxBytes) return EFBIG;
        if (!onChunk(chunk, std::size_t(got))) return 0;
    }
}

}  // namespace kit
