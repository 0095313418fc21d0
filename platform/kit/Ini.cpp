/*
 * Edits small ini files as plain lists of lines and keeps application settings through QSettings.
 * Each private-profile call loads the file afresh with readIni, finds the section header and key
 * by line index, and a change hands the whole list to writeIni; nothing is cached between calls.
 * The Profile functions share one process-wide state instead, from which settings() builds a new
 * QSettings object for each access, so a changed key or storage file takes effect from the next
 * call.
 */
#include "kit/Ini.h"

#include "kit/Files.h"
#include "kit/Private.h"

#include <QSettings>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {

namespace {

// '\n' is left out because readIni has already split the text on it; '\r' is in, so stray carriage
// returns vanish in trimming.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

bool equalNoCase(std::string_view a, std::string_view b) { return detail::compareNoCase(a, b) == 0; }

// Lines are held without their terminators. One "\r\n" anywhere sets crlf, so a file with mixed
// endings comes out with "\r\n" throughout when written.
struct IniFile {
    std::vector<std::string> lines;
    bool crlf = false;
};

// An ini file holds a few settings; anything larger is no ini file.
constexpr std::size_t kMaxIniBytes = std::size_t(1) << 20;

enum class IniRead { Read, Missing, Refused };

// Reads the lines of the file; Refused for a file that cannot be read, is too
// large or is no regular file (which a write then leaves alone).
IniRead readIni(const std::string& path, IniFile& ini) {
    std::string all;
    const int error = readFile(path, kMaxIniBytes, true, [&](const char* data, std::size_t size) {
        all.append(data, size);
        return true;
    });
    // Kept apart from other errors because a write may create a missing file, but must not replace
    // one whose contents it could not read.
    if (error == ENOENT) return IniRead::Missing;
    if (error != 0) return IniRead::Refused;
    ini.crlf = all.find("\r\n") != std::string::npos;
    std::size_t start = 0;
    // A last line without '\n' still counts, and a final '\n' adds no empty line: "a\nb" and
    // "a\nb\n" both give two lines.
    while (start < all.size()) {
        std::size_t nl = all.find('\n', start);
        if (nl == std::string::npos) nl = all.size();
        std::string line = all.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines.push_back(std::move(line));
        start = nl + 1;
    }
    return IniRead::Read;
}

// The section name of a line "[name]", or false for other lines.
bool sectionOf(const std::string& line, std::string& name) {
    const std::string t = trim(line);
    if (t.empty() || t.front() != '[') return false;
    // Text after ']' is ignored. Without a ']' the rest of the line is the name, so "[abc" names
    // the section "abc".
    const std::size_t close = t.find(']');
    name = trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// The key of a line "key=value", or false for lines without '='.
bool keyOf(const std::string& line, std::string& key, std::string& value) {
    // Splitting at the first '=' lets values contain more of them: "a=b=c" gives key "a" and value
    // "b=c".
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = trim(std::string_view(line).substr(0, eq));
    value = trim(std::string_view(line).substr(eq + 1));
    return true;
}

// Needs two characters, so a lone quote stays. Callers pass trimmed text, hence blanks inside the
// quotes survive: "' x '" gives " x ".
std::string unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Index of the section's header line, or -1.
long findSection(const IniFile& ini, const std::string& section) {
    std::string name;
    // With duplicate section names the first header wins, for reading, writing and deleting alike.
    for (std::size_t i = 0; i < ini.lines.size(); ++i)
        if (sectionOf(ini.lines[i], name) && equalNoCase(name, section)) return long(i);
    return -1;
}

// One past the last line of the section that starts at header.
std::size_t sectionEnd(const IniFile& ini, std::size_t header) {
    std::string name;
    // Gives lines.size() for the last section, so the result may be used as an end position but
    // not always as an index.
    std::size_t i = header + 1;
    while (i < ini.lines.size() && !sectionOf(ini.lines[i], name)) ++i;
    return i;
}

// The search stops at the next header, so an equal key in another section is not found. Of
// duplicate keys the first counts.
long findKey(const IniFile& ini, std::size_t header, const std::string& key) {
    std::string k, v;
    const std::size_t end = sectionEnd(ini, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (keyOf(ini.lines[i], k, v) && equalNoCase(k, key)) return long(i);
    return -1;
}

bool writeIni(const std::string& path, const IniFile& ini) {
    const char* eol = ini.crlf ? "\r\n" : "\n";
    std::string text;
    // The last line gets a terminator too, even if the file that was read had none.
    for (const auto& line : ini.lines) text += line + eol;
    return saveFile(path, text) == 0;
}

}  // namespace

std::string getPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t size,
                                    const std::string& path) {
    // Only trailing blanks are taken off the default; leading blanks and quotes stay, unlike in
    // values from the file.
    std::string result = defaultValue;
    while (!result.empty() && isBlank(result.back())) result.pop_back();
    IniFile ini;
    // A missing file and a refused one both leave the default in place.
    if (readIni(path, ini) == IniRead::Read) {
        const long header = findSection(ini, section);
        if (header >= 0) {
            const long line = findKey(ini, std::size_t(header), key);
            if (line >= 0) {
                std::string k, v;
                keyOf(ini.lines[std::size_t(line)], k, v);
                result = unquote(v);
            }
        }
    }
    // The size counts a terminator, so size 4 cuts "abcdef" to "abc". Zero must leave first: size
    // - 1 would wrap to the largest value and cut nothing.
    if (size == 0) return {};
    if (result.size() > size - 1) result.resize(size - 1);
    return result;
}

bool writePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path) {
    if (section.empty() || key.empty()) return false;
    IniFile ini;
    // A missing file goes on with an empty list, which is how the file gets created.
    if (readIni(path, ini) == IniRead::Refused) return false;
    while (!ini.lines.empty() && ini.lines.back().empty()) ini.lines.pop_back();
    const std::string entry = key + "=" + value;
    const long header = findSection(ini, section);
    if (header < 0) {
        ini.lines.push_back("[" + section + "]");
        ini.lines.push_back(entry);
    } else if (const long line = findKey(ini, std::size_t(header), key); line >= 0) {
        // Replaces the whole line in place, so the key takes on the caller's spelling and earlier
        // spacing or quotes go.
        ini.lines[std::size_t(line)] = entry;
    } else {
        // Backs up over blank lines so the entry joins the section's text. With "[s]", "a=1", "",
        // "[t]" the end is 3 and at becomes 2, before the blank line. The lower bound keeps the
        // entry below its header.
        std::size_t at = sectionEnd(ini, std::size_t(header));
        while (at > std::size_t(header) + 1 && trim(ini.lines[at - 1]).empty()) --at;
        ini.lines.insert(ini.lines.begin() + long(at), entry);
    }
    return writeIni(path, ini);
}

bool deletePrivateProfileEntry(const std::string& section, const std::string& key,
                               const std::string& path) {
    IniFile ini;
    // Nothing to delete counts as success, so a missing file gives true and a refused one false.
    if (const IniRead read = readIni(path, ini); read != IniRead::Read) return read == IniRead::Missing;
    const long header = findSection(ini, section);
    if (header < 0) return true;
    if (key.empty()) {
        // The section goes with all lines up to the next header, comments and blank lines
        // included.
        const std::size_t end = sectionEnd(ini, std::size_t(header));
        ini.lines.erase(ini.lines.begin() + header, ini.lines.begin() + long(end));
    } else if (const long line = findKey(ini, std::size_t(header), key); line >= 0) {
        ini.lines.erase(ini.lines.begin() + line);
    } else {
        // The key is absent already, so the file is not rewritten.
        return true;
    }
    return writeIni(path, ini);
}

// --- Profile ---

namespace {
struct ProfileState {
    std::string key = "Wendra";
    std::string application = "Wendra";
    std::string file;
};
// The state is built on first use, so calls made during static initialisation find it ready.
ProfileState& profile() {
    static ProfileState p;
    return p;
}
std::unique_ptr<QSettings> settings() {
    const auto& p = profile();
    if (!p.file.empty()) return std::make_unique<QSettings>(detail::qs(p.file), QSettings::IniFormat);
    return std::make_unique<QSettings>(detail::qs(p.key), detail::qs(p.application));
}
// QSettings takes '/' as its group separator, so the section becomes a group and the entry a key
// in it.
QString entryKey(const std::string& section, const std::string& entry) {
    return detail::qs(section) + "/" + detail::qs(entry);
}
}  // namespace

void Profile::setRegistryKey(const std::string& key, const std::string& application) {
    profile().key = key;
    profile().application = application;
}
const std::string& Profile::registryKey() { return profile().key; }
void Profile::setStorageFile(const std::string& path) { profile().file = path; }

int Profile::getInt(const std::string& section, const std::string& entry, int defaultValue) {
    bool ok = false;
    // An absent entry and text that is no number both leave ok false and give the default; stored
    // text "12" converts to 12.
    const int v = settings()->value(entryKey(section, entry)).toInt(&ok);
    return ok ? v : defaultValue;
}

bool Profile::writeInt(const std::string& section, const std::string& entry, int value) {
    auto s = settings();
    s->setValue(entryKey(section, entry), value);
    // Forces the write now, so that status() can report its failure; otherwise it could happen
    // after the result was decided.
    s->sync();
    return s->status() == QSettings::NoError;
}

std::string Profile::getString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) {
    const QVariant v = settings()->value(entryKey(section, entry));
    // Tests for presence, not content: a stored empty text is returned rather than the default.
    return v.isValid() ? detail::ss(v.toString()) : defaultValue;
}

bool Profile::writeString(const std::string& section, const std::string& entry, const std::string& value) {
    auto s = settings();
    s->setValue(entryKey(section, entry), detail::qs(value));
    s->sync();
    return s->status() == QSettings::NoError;
}

}  // namespace kit
