#include "kit/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <vector>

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

std::function<void()>& afterTruncateHook() {
    static std::function<void()> hook;
    return hook;
}

// Writes text into the file that fd holds open, from its start.
int writeFromStart(int fd, const std::string& text) {
    if (::lseek(fd, 0, SEEK_SET) < 0 || ::ftruncate(fd, 0) != 0) return errno;
    if (afterTruncateHook()) afterTruncateHook()();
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

// The folder part of a name ("." for none).
std::string folderOf(const std::string& native) {
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// Makes a folder's entries (a rename, a new file) survive a crash.
int syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int syncAndClose(int fd, int error) {
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// A checksum of the new contents, so that a restore can tell a save that
// finished from one that did not (FNV-1a).
uint64_t contentsHash(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// A folder of this user's own: a directory, no link, owned by the user and
// closed to others (so that no one else can put a journal there).
bool ownPrivateFolder(const std::string& folder) {
    struct stat info = {};
    if (::lstat(folder.c_str(), &info) != 0 && (::mkdir(folder.c_str(), 0700) != 0 || ::lstat(folder.c_str(), &info) != 0))
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Where the old contents of a file written in place wait until the write is
// done, first choice first: $XDG_STATE_HOME/wendra, ~/.local/state/wendra,
// and for a user without a home of their own /var/tmp/wendra-UID (which,
// unlike /tmp, outlives a restart).
std::vector<std::string> journalFolders() {
    std::vector<std::string> folders;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') folders.push_back(std::string(state) + "/wendra");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') folders.push_back(std::string(home) + "/.local/state/wendra");
    folders.push_back("/var/tmp/wendra-" + std::to_string(::geteuid()));
    return folders;
}

constexpr const char* kJournalMagic = "wendra-save 1";
constexpr const char* kJournalPrefix = "save-";

// A copy of a file's old contents, on disk and locked while the file is
// written in place: a save cut short (kill -9, a crash) leaves it for
// restoreInterruptedSaves(). Layout: the magic line, "OLD NEW HASH" (the old
// contents' size, the new contents' size and checksum), the file's name,
// then the old contents.
class SaveJournal {
public:
    ~SaveJournal() {
        if (fd_ >= 0) ::close(fd_);   // a journal not discarded stays for the next start
    }
    int open(const std::string& target, const std::string& old, const std::string& text) {
        int error = ENOENT;
        std::string folder;
        for (const std::string& candidate : journalFolders()) {
            std::error_code ignored;
            std::filesystem::create_directories(std::filesystem::path(candidate).parent_path(), ignored);
            if (!ownPrivateFolder(candidate)) continue;
            path_ = candidate + "/" + kJournalPrefix + "XXXXXX";
            fd_ = ::mkstemp(path_.data());
            if (fd_ >= 0) {
                folder = candidate;
                break;
            }
            error = errno;
        }
        if (fd_ < 0) return error;
        ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
        if (::flock(fd_, LOCK_EX) != 0) return fail(errno);
        char sizes[80];
        std::snprintf(sizes, sizeof sizes, "%zu %zu %llu\n", old.size(), text.size(),
                      static_cast<unsigned long long>(contentsHash(text)));
        error = writeAll(fd_, std::string(kJournalMagic) + "\n" + sizes + target + "\n" + old);
        if (error == 0 && ::fsync(fd_) != 0) error = errno;
        if (error == 0) error = syncFolder(folder);
        return error == 0 ? 0 : fail(error);
    }
    void discard() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fail(int error) {
        discard();
        return error;
    }
    std::string path_;
    int fd_ = -1;
};

// Writes text into a file that is not replaced: a device or a FIFO (which a
// rename would swap for a plain file), or a file in a folder that allows no
// new file. A regular file's old contents are kept in a journal first: a
// write that fails part-way puts them back at once, one cut short by a crash
// at the next start. Without a journal (no state folder, an old file beyond
// kMaxRestoredBytes) a regular file is not touched.
int writeInPlace(const std::string& native, const std::string& text, bool regular) {
    std::string old;
    SaveJournal journal;
    if (regular) {
        if (const int error = readFile(fromNativeFileName(native), kMaxRestoredBytes, true,
                                       [&](const char* data, std::size_t size) {
                                           old.append(data, size);
                                           return true;
                                       }))
            return error;
        if (const int error = journal.open(native, old, text)) return error;
    }
    // Non-blocking only while opening: a FIFO without a reader is an error, not a wait.
    const int fd = ::open(native.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        journal.discard();
        return error;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!regular) {
        const int error = writeAll(fd, text);
        return ::close(fd) != 0 && error == 0 ? errno : error;
    }
    int error = writeFromStart(fd, text);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    const bool settled = error == 0 || (writeFromStart(fd, old) == 0 && ::fsync(fd) == 0);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (settled) journal.discard();
    return error;
}

// The name of the file a save writes beside the file before it renames it
// onto it. One name per file: a save that died leaves it behind, and the
// next save of that file takes it over.
std::string besideName(const std::string& native) { return native + ".wendra-save"; }

// Opens the file beside for a save, locked: EBUSY while another save of the
// same file holds it. Whatever a save that died left in it goes.
int openBeside(const std::string& temp, mode_t mode, int& fd) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        if (fd < 0) return errno;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno == EWOULDBLOCK ? EBUSY : errno;
            ::close(fd);
            return error;
        }
        // The lock may have come after another save renamed this file away.
        struct stat held = {}, named = {};
        if (::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            if (::ftruncate(fd, 0) != 0 || ::fchmod(fd, mode) != 0) {
                const int error = errno;
                ::close(fd);
                return error;
            }
            return 0;
        }
        ::close(fd);
    }
    return EBUSY;
}

// Writes text to the file beside the file, makes it durable and renames it
// onto the file, then makes the rename durable: after a crash the file holds
// the old or the new contents whole. On failure the file beside is gone and
// whatever stood there is untouched.
int writeReplacing(const std::string& native, const std::string& text) {
    const std::string temp = besideName(native);
    int fd = -1;
    if (const int error = openBeside(temp, modeFor(native), fd)) return error;
    int error = syncAndClose(fd, writeAll(fd, text));
    if (error == 0 && ::rename(temp.c_str(), native.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // The new contents are in place; a folder that cannot be synced (some
    // file systems refuse) changes nothing of that.
    syncFolder(folderOf(native));
    return 0;
}

// Puts back what a journal holds, unless its save is still running (the
// journal is locked) or finished (the file holds the new contents); removes
// the journal once it is of no more use. Gives the file's name when its old
// contents were put back.
std::string restoreFromJournal(const std::string& journal) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return {};
    }
    std::string bytes;
    const bool read = readFile(fromNativeFileName(journal), kMaxRestoredBytes + 4096, true,
                               [&](const char* data, std::size_t size) {
                                   bytes.append(data, size);
                                   return true;
                               }) == 0;
    std::string target;
    bool done = true;   // nothing (more) to put back
    const size_t magicEnd = bytes.find('\n');
    const size_t sizesEnd = magicEnd == std::string::npos ? magicEnd : bytes.find('\n', magicEnd + 1);
    const size_t nameEnd = sizesEnd == std::string::npos ? sizesEnd : bytes.find('\n', sizesEnd + 1);
    std::size_t oldSize = 0, newSize = 0;
    unsigned long long newHash = 0;
    // A journal cut short was written before its file was touched.
    if (read && nameEnd != std::string::npos && bytes.compare(0, magicEnd, kJournalMagic) == 0 &&
        std::sscanf(bytes.c_str() + magicEnd + 1, "%zu %zu %llu", &oldSize, &newSize, &newHash) == 3 &&
        bytes.size() - (nameEnd + 1) == oldSize) {
        const std::string name = bytes.substr(sizesEnd + 1, nameEnd - sizesEnd - 1);
        std::string now;
        readFile(fromNativeFileName(name), kMaxRestoredBytes, true, [&](const char* data, std::size_t size) {
            now.append(data, size);
            return true;
        });
        const bool finished = now.size() == newSize && contentsHash(now) == newHash;
        if (!finished) {
            const int file = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
            done = file >= 0 && syncAndClose(file, writeFromStart(file, bytes.substr(nameEnd + 1))) == 0;
            if (done) target = name;
        }
    }
    if (done) ::unlink(journal.c_str());
    ::close(fd);
    return target;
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

void setAfterTruncateHookForTests(std::function<void()> hook) { afterTruncateHook() = std::move(hook); }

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

std::vector<std::string> restoreInterruptedSaves() {
    std::vector<std::string> restored;
    for (const std::string& folder : journalFolders()) {
        struct stat info = {};
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().filename().string().rfind(kJournalPrefix, 0) != 0) continue;
            if (const std::string target = restoreFromJournal(entry.path().string()); !target.empty())
                restored.push_back(fromNativeFileName(target));
        }
        syncFolder(folder);
    }
    return restored;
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
