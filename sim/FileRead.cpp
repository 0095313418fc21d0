/*
 * Collects what kit::readFile delivers piece by piece into one string, then maps its errno-style
 * result to a FileFault and a short reason without the path.
 */
#include "sim/FileRead.h"

#include "kit/Files.h"

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

std::string sizeText(size_t bytes) {
    // Whole multiples become MiB, so 16777216 gives "16 MiB" while 1048577 stays "1048577 bytes"
    // and the stated limit is exact.
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

FileText failed(FileFault fault, std::string error) {
    FileText result;
    result.fault = fault;
    result.error = std::move(error);
    return result;
}

}  // namespace

FileText readRegularFile(const std::string& path, size_t maxBytes) {
    FileText result;
    const int error = kit::readFile(path, maxBytes, true, [&](const char* data, size_t size) {
        result.text.append(data, size);
        return true;
    });
    // A failure builds a new FileText, so text gathered before the error is dropped.
    switch (error) {
    case 0: return result;
    case EISDIR: return failed(FileFault::NotRegular, "a folder, not a file");
    case EINVAL: return failed(FileFault::NotRegular, "not a regular file");
    case EFBIG: return failed(FileFault::TooLarge, "larger than " + sizeText(maxBytes));
    case EIO: return failed(FileFault::ReadError, std::string("read error: ") + std::strerror(error));
    default: return failed(FileFault::CannotOpen, std::strerror(error));
    }
}

}  // namespace sim
