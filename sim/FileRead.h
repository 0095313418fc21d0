// Whole-file reads of the simulator's inputs (firmware, symbol files,
// listings), bounded while reading: a size that the file system reports is
// not trusted, and only regular files are read.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

enum class FileFault { None, CannotOpen, NotRegular, TooLarge, ReadError };

struct FileText {
    FileFault fault = FileFault::None;
    std::string text;    // the contents when fault is None
    std::string error;   // why not, without the path: "not a regular file", ...
    bool ok() const { return fault == FileFault::None; }
};

// Reads the regular file at path, at most maxBytes. A FIFO, a device or a
// folder is refused without being read (and without waiting for a writer);
// a file that holds more than maxBytes is refused once that many are read.
FileText readRegularFile(const std::string& path, size_t maxBytes);

}  // namespace sim
