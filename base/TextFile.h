// Line-by-line reading of the module's text files, and the line rules that
// the chip database and the set-up files share.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The most a text file and one of its lines may hold; far beyond any file the
// module writes, so that a device (/dev/zero) or a runaway file cannot take
// the memory.
constexpr size_t kMaxTextFileBytes = size_t{64} << 20;
constexpr size_t kMaxTextLineBytes = size_t{16} << 20;

// Opens path as text, hands every line without its line end (LF, with any
// CRs before it) to onLine, and closes the file. Gives 0 after reading to the
// end, else the errno of the failure to open or read, EFBIG when the file or
// one line exceeds its limit (then the lines read so far have been handed on,
// and no more). Opening does not wait for the writer of a FIFO.
int ReadTextLines(const std::string& path, const std::function<void(std::string)>& onLine);
// The same, but onLine gives false to stop the reading after that line (the
// result is then 0 and the file is closed).
int ReadTextLinesWhile(const std::string& path, const std::function<bool(std::string)>& onLine);

// The rules before a line is taken apart: every blank goes, an empty line
// and one that begins with "//" are skipped (false), the first ';' goes and
// the line is cut before its first "//".
bool CleanLine(std::string& line);

// A line holding a '[' is a section line.
bool IsSectionLine(const std::string& line);

// The name of a section line: what follows its first '[', without the first
// ']' after it; text behind the ']' stays part of the name.
std::string SectionName(const std::string& line);

// The value of a hexadecimal digit (either case), or -1.
int HexDigitValue(char c);
