#include "kit/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <cwchar>
#include <filesystem>

namespace kit {

namespace {

constexpr char32_t kKeptByteBase = 0xDC00;   // U+DC80..U+DCFF hold bytes 0x80..0xFF
// The most of an old file that a failed write in place puts back.
constexpr std::size_t kMaxRestoredBytes = std::size_t(64) << 20;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The code point of the UTF-8 sequence at text[at] and its length; the
// three-byte forms of U+D800..U+DFFF count, as kept bytes are written so.
// Length 0 for a byte that starts no sequence.
size_t decodeUtf8(std::string_view text, size_t at, char32_t& c) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF) return 0;
    return length;
}

bool isKeptByte(char32_t c) { return c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF; }

// The mode a new file gets, or the old file's mode when it is replaced.
mode_t modeFor(const std::string& native) {
    struct stat old = {};
    if (::stat(native.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        done += size_t(written);
    }
    return 0;
}

// Writes text into the file that fd holds open, from its start.
int writeFromStart(int fd, const std::string& text) {
    if (::lseek(fd, 0, SEEK_SET) < 0 || ::ftruncate(fd, 0) != 0) return errno;
    return writeAll(fd, text);
}

// The file that a name names, with symbolic links followed; the name itself
// when it is no link or the link leads nowhere.
std::string fileBehindLinks(const std::string& native) {
    std::error_code error;
    if (!std::filesystem::is_symlink(native, error)) return native;
    const std::filesystem::path target = std::filesystem::weakly_canonical(native, error);
    return error ? native : target.string();
}

// Writes text into a file that is not replaced: a device or a FIFO (which a
// rename would swap for a plain file), or a file in a folder that allows no
// new file. A regular file that fails part-way gets its old contents back.
int writeInPlace(const std::string& native, const std::string& text, bool regular) {
    std::string old;
    const bool haveOld = regular && readFile(fromNativeFileName(native), kMaxRestoredBytes, true,
                                             [&](const char* data, std::size_t size) {
                                                 old.append(data, size);
                                                 return true;
                                             }) == 0;
    // Non-blocking only while opening: a FIFO without a reader is an error, not a wait.
    const int fd = ::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = regular ? writeFromStart(fd, text) : writeAll(fd, text);
    if (error != 0 && haveOld) writeFromStart(fd, old);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Writes text to a new file beside the file and renames it onto it. On
// failure the temporary file is gone and whatever stood there is untouched.
int writeReplacing(const std::string& native, const std::string& text) {
    std::string temp = native + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int error = ::fchmod(fd, modeFor(native)) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(fd, text);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), native.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temp.c_str());
    return error;
}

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

std::string fromNativeFileName(std::string_view native) {
    std::string text;
    std::mbstate_t state{};
    for (size_t at = 0; at < native.size();) {
        wchar_t wide = 0;
        const size_t used = std::mbrtowc(&wide, native.data() + at, native.size() - at, &state);
        if (used == 0 || used > native.size() - at) {   // NUL, or a byte that decodes to nothing
            const auto byte = static_cast<unsigned char>(native[at]);
            appendUtf8(text, byte < 0x80 ? char32_t(byte) : kKeptByteBase + byte);
            state = {};
            ++at;
            continue;
        }
        appendUtf8(text, char32_t(wide));
        at += used;
    }
    return text;
}

std::string toNativeFileName(std::string_view text) {
    std::string native;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const size_t length = decodeUtf8(text, at, c);
        if (length == 0) {   // not UTF-8: the byte as it stands
            native += text[at++];
            continue;
        }
        if (isKeptByte(c)) {
            native += char(c - kKeptByteBase);
        } else if (const size_t made = std::wcrtomb(buffer, wchar_t(c), &state); made != size_t(-1)) {
            native.append(buffer, made);
        } else {   // the locale cannot write it: its UTF-8 bytes
            native.append(text.substr(at, length));
            state = {};
        }
        at += length;
    }
    return native;
}

QString fileNameToQString(std::string_view text) {
    QString out;
    for (size_t at = 0; at < text.size();) {
        char32_t c = 0;
        size_t length = decodeUtf8(text, at, c);
        if (length == 0) {
            c = kKeptByteBase + static_cast<unsigned char>(text[at]);
            length = 1;
        }
        if (c >= 0x10000) {
            out += QChar(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out += QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out += QChar(char16_t(c));
        }
        at += length;
    }
    return out;
}

std::string fileNameFromQString(const QString& text) {
    std::string out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        appendUtf8(out, c);
    }
    return out;
}

int readFile(const std::string& path, std::size_t maxBytes, bool regularOnly,
             const std::function<bool(const char* data, std::size_t size)>& onChunk) {
    // Non-blocking only while opening: a FIFO without a writer is not waited for.
    Descriptor file{::open(toNativeFileName(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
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

int saveFile(const std::string& path, const std::string& text) {
    const std::string name = toNativeFileName(path);
    if (::access(name.c_str(), F_OK) == 0 && ::access(name.c_str(), W_OK) != 0) return errno;
    const std::string native = fileBehindLinks(name);
    struct stat target = {};
    const bool exists = ::stat(native.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) return writeInPlace(native, text, false);
    const int error = writeReplacing(native, text);
    const bool folderRefusesNewFile = error == EACCES || error == EPERM || error == EROFS;
    if (folderRefusesNewFile && exists && S_ISREG(target.st_mode)) return writeInPlace(native, text, true);
    return error;
}

int appendFile(const std::string& path, const std::string& text) {
    const int fd = ::open(toNativeFileName(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          0666);
    if (fd < 0) return errno;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = writeAll(fd, text);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace kit
