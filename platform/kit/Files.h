// Reading files with a bound: the file system's idea of a file's size is not
// trusted (a device or a FIFO has none), so the bytes are counted as they come.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kit {

// Opens path for reading without waiting for the writer of a FIFO and hands
// its bytes to onChunk as they are read. Gives 0 at the end of the file, the
// errno of a failure to open or read, or EFBIG as soon as more than maxBytes
// have come. onChunk gives false to stop reading early (the result is then
// 0). With regularOnly, anything but a regular file is refused with
// EINVAL (EISDIR for a folder) before a byte is read.
int readFile(const std::string& path, std::size_t maxBytes, bool regularOnly,
             const std::function<bool(const char* data, std::size_t size)>& onChunk);

}  // namespace kit
