// Files: file names between the program's UTF-8 texts and the bytes the file
// system holds, and reading with a bound (the file system's idea of a file's
// size is not trusted: a device or a FIFO has none, so bytes are counted as
// they come).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QString;

namespace kit {

// A file name as the file system holds it (bytes in the locale's encoding)
// to UTF-8 and back. A byte that does not decode in the locale's encoding
// (a Latin-1 folder name under a UTF-8 locale) is kept as the code point
// U+DC00 + byte, written in UTF-8 as three bytes, so that every name comes
// back as it was; such a name shows the replacement character in a window.
std::string fromNativeFileName(std::string_view native);
std::string toNativeFileName(std::string_view text);
// The same texts as QString and back, for Qt's parsers and edits: a kept
// byte is the lone UTF-16 unit 0xDC00 + byte there. Qt's own file functions
// would lose such bytes; these names go to the functions of this file.
QString fileNameToQString(std::string_view text);
std::string fileNameFromQString(const QString& text);

// Opens path (a UTF-8 file name, as above) for reading without waiting for the writer of a FIFO and hands
// its bytes to onChunk as they are read. Gives 0 at the end of the file, the
// errno of a failure to open or read, or EFBIG as soon as more than maxBytes
// have come. onChunk gives false to stop reading early (the result is then
// 0). With regularOnly, anything but a regular file is refused with
// EINVAL (EISDIR for a folder) before a byte is read.
int readFile(const std::string& path, std::size_t maxBytes, bool regularOnly,
             const std::function<bool(const char* data, std::size_t size)>& onChunk);

// Writes text to the file at path so that a failure or a crash keeps what
// was there: a regular file is written beside ("NAME.wendra-save", which a
// save that died leaves and the next save of that file takes over), synced,
// renamed onto it and the rename synced (a link is written through and stays
// a link; the file's mode is kept). When its folder allows no new file it is
// written in place, its old contents kept first in a synced journal in the
// user's state folder: a failure part-way puts them back at once, a crash
// leaves them for restoreInterruptedSaves(). A device or a FIFO is written
// into, never replaced. A file that may not be written is refused; a file
// another save of it is writing gives EBUSY. Gives 0 or the errno.
int saveFile(const std::string& path, const std::string& text);

// Puts back the old contents of the files whose write in place a crash cut
// short (see saveFile); the program calls it once at its start. Gives their
// names.
std::vector<std::string> restoreInterruptedSaves();

// Tests: called right after a file written in place has been truncated.
void setAfterTruncateHookForTests(std::function<void()> hook);

// Appends text to the file at path (created when missing) and closes it, so
// that the bytes have reached the file system when it returns. Does not wait
// for the reader of a FIFO. Gives 0 or the errno of the open, write or close.
int appendFile(const std::string& path, const std::string& text);

}  // namespace kit
