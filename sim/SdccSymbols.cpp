/*
 * Turns the debug records that SDCC writes beside a firmware file into public symbols with host
 * addresses and type codes. The loader reads the .cdb file and hands its text to the parser,
 * together with a callback that fetches a module's .rst listing. The parser first collects symbol
 * and address records over the whole text, then joins them by name. Bit variables with no address
 * record get theirs from the listing.
 */
#include "sim/SdccSymbols.h"

#include "sim/FileRead.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace sim {

namespace {

constexpr size_t kMaxFileSize = 64u << 20;

// The parts of an S: record that matter here.
struct SymbolRecord {
    // Empty marks a well-formed record that is to be skipped.
    std::string name;
    // Names the .rst listing to search when a bit variable has no address record.
    std::string module;
    std::string chain;  // type chain without the size prefix
    char space = 0;
};

// Takes one to eight hex digits, which always fit 32 bits, and nothing else. "00A0" gives 160,
// while "0x1A" fails because parsing stops at the x.
std::optional<uint32_t> parseHex(std::string_view s) {
    uint32_t v = 0;
    if (s.empty() || s.size() > 8) return std::nullopt;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Empty parts are kept, so "a$$b" gives three and an empty input gives one; callers may read the
// first part unchecked. The parts are views into s and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// "G$name$0_0$0(...),E,0,0" -> record; nullopt when malformed.
std::optional<SymbolRecord> parseSymbolRecord(std::string_view body, const std::string& module) {
    // For "G$count$0_0$0({2}SI:U),E,0,0" the name is count, the chain is "SI:U" once the size
    // prefix is cut, and the space letter is E. Searching for the last closing bracket keeps any
    // brackets inside the chain.
    size_t open = body.find('(');
    size_t close = body.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    auto ident = split(body.substr(0, open), '$');
    if (ident.size() < 4 || ident[1].empty()) return std::nullopt;
    std::string_view after = body.substr(close + 1);
    if (after.size() < 2 || after[0] != ',') return std::nullopt;
    std::string_view chain = body.substr(open + 1, close - open - 1);
    if (!chain.empty() && chain.front() == '{') {
        size_t end = chain.find('}');
        if (end == std::string_view::npos) return std::nullopt;
        chain.remove_prefix(end + 1);
    }
    // Comes after the format checks, so a malformed local record still fails. The empty record
    // means skip, whereas nullopt makes the parser give up on the file.
    if (ident[0] != "G") return SymbolRecord{};  // file statics and locals are not public
    return SymbolRecord{std::string(ident[1]), module, std::string(chain), after[1]};
}

// Host type code of an SDCC type chain such as "DA4d,SC:U" or "DF,SV:S".
uint32_t typeCode(std::string_view chain) {
    // The sign stands after the last colon and is cut off before the split. "DA4d,SC:U" thus skips
    // the array part and gives SYM_UCHAR from "SC". The first part that is not an array decides,
    // so "DF,SV:S" is a function whatever it returns.
    bool isUnsigned = false;
    if (size_t colon = chain.rfind(':'); colon != std::string_view::npos) {
        isUnsigned = chain.substr(colon + 1) == "U";
        chain = chain.substr(0, colon);
    }
    for (std::string_view part : split(chain, ',')) {
        if (part.size() < 2) return SYM_UNDEF;
        if (part[0] == 'D') {
            if (part[1] == 'A') continue;  // an array has the type of its elements
            if (part[1] == 'F') return SYM_FUNC;
            return SYM_PTR;
        }
        if (part[0] != 'S') return SYM_UNDEF;
        switch (part[1]) {
        case 'C': return isUnsigned ? SYM_UCHAR : SYM_CHAR;
        case 'S': return isUnsigned ? SYM_USHORT : SYM_SHORT;
        case 'I': return isUnsigned ? SYM_UINT : SYM_INT;
        case 'L': return isUnsigned ? SYM_ULONG : SYM_LONG;
        case 'F': return SYM_FLOAT;
        case 'V': return SYM_VOID;
        case 'B':
        case 'X': return SYM_BIT;
        case 'T': return SYM_STRUCT;
        default: return SYM_UNDEF;
        }
    }
    return SYM_UNDEF;
}

// Host value of a symbol at addr in SDCC space letter; nullopt for spaces
// without a fixed public address (stack, registers) or an address out of range.
std::optional<uint64_t> hostValue(char space, uint32_t addr) {
    // Puts the space code above the low 24 address bits, widening first so that the shift cannot
    // lose high bits.
    auto in = [](uint32_t spaceCode, uint32_t a) { return uint64_t(spaceCode) << 24 | a; };
    switch (space) {
    case 'E':  // internal RAM, direct
    case 'I':  // SFR
        if (addr > 0xFF) return std::nullopt;
        return in(AGSI_SPACE_DATA, addr);
    case 'G':  // internal RAM, indirect
        if (addr > 0xFF) return std::nullopt;
        return in(AGSI_SPACE_IDATA, addr);
    case 'F':  // external RAM
    case 'P':  // paged external RAM
        if (addr > 0xFFFF) return std::nullopt;
        return in(AGSI_SPACE_XDATA, addr);
    case 'C':  // code
    case 'D':  // code constants
        if (addr > 0xFFFF) return std::nullopt;
        return in(AGSI_SPACE_CODE, addr);
    case 'H':  // bit variable: bit address 0x00-0x7F in bytes 0x20-0x2F
    case 'J':  // sbit: bit address 0x80-0xFF in the bit-addressable SFRs
        if (addr > 0xFF) return std::nullopt;
        // The result is the byte address times eight plus the bit number. Bit address 0x0A is bit
        // 2 of byte 0x21, giving offset 0x10A.
        if (addr < 0x80) return in(AGSI_SPACE_DATA, ((0x20 + (addr >> 3)) << 3) | (addr & 7));
        // Here the bit address with its low three bits cleared is the byte address itself: 0x97 is
        // bit 7 of 0x90, giving offset 0x487.
        return in(AGSI_SPACE_DATA, ((addr & 0xF8) << 3) | (addr & 7));
    default: return std::nullopt;
    }
}

// The relocated address of label "_name::" in a module's .rst listing.
std::optional<uint32_t> listingAddress(const std::string& rst, const std::string& name) {
    const std::string label = "_" + name + "::";
    std::istringstream in(rst);
    std::string line;
    while (std::getline(in, line)) {
        // Only a quick filter: "_flag::" is also found inside "_my_flag::", so the third field
        // must equal the label exactly.
        if (line.find(label) == std::string::npos) continue;
        std::istringstream fields(line);
        std::string addr, lineNo, text;
        if (fields >> addr >> lineNo >> text && text == label) return parseHex(addr);
    }
    return std::nullopt;
}

// A listing's text; empty when it cannot be read.
std::string readListing(const std::filesystem::path& path) {
    FileText file = readRegularFile(path.string(), kMaxFileSize);
    return file.ok() ? std::move(file.text) : std::string();
}

// A line of one of the record kinds that SDCC writes: module, function,
// symbol, type, linker.
bool isRecordLine(std::string_view line) {
    return line.size() >= 2 && line[1] == ':' && std::string_view("MFSTL").find(line[0]) != std::string_view::npos;
}

}  // namespace

const char* const kNoRecords = "no SDCC debug records (M:, F:, S:, T: or L: lines)";

// A malformed S: or global L: record ends the parse with its line number and no symbols. Other
// lines are passed over.
SymbolLoad parseSdccCdb(std::string_view text, const ListingReader& listing) {
    SymbolLoad result;
    std::vector<SymbolRecord> records;
    std::map<std::string, uint32_t, std::less<>> addresses;  // global name -> address
    std::string module;
    size_t lineNo = 0;
    size_t pos = 0;
    bool sawRecord = false;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        sawRecord = sawRecord || isRecordLine(line);
        if (line.starts_with("M:")) {
            // Applies to the symbol records that follow, until the next M: line.
            module = std::string(line.substr(2));
        } else if (line.starts_with("S:")) {
            auto record = parseSymbolRecord(line.substr(2), module);
            if (!record) {
                result.error = "line " + std::to_string(lineNo) + ": malformed symbol record";
                return result;
            }
            if (!record->name.empty()) records.push_back(std::move(*record));
        } else if (line.starts_with("L:G$")) {
            // In "L:G$main$0$0:1A2" the last colon splits the name parts from address 0x1A2. With
            // no second colon, rfind returns 1 and the check below rejects the line.
            size_t colon = line.rfind(':');
            auto ident = split(line.substr(2, colon - 2), '$');
            auto addr = parseHex(line.substr(colon + 1));
            if (colon < 4 || ident.size() < 2 || ident[1].empty() || !addr) {
                result.error = "line " + std::to_string(lineNo) + ": malformed address record";
                return result;
            }
            // The first address given for a name stays; emplace ignores later ones.
            addresses.emplace(std::string(ident[1]), *addr);
        }
    }
    if (!sawRecord) {
        result.error = kNoRecords;
        return result;
    }

    std::map<std::string, std::string, std::less<>> listings;  // module -> .rst text
    std::map<std::string, bool, std::less<>> seen;
    for (const SymbolRecord& rec : records) {
        // A name counts as seen only once it is published, so a duplicate record can still succeed
        // where an earlier one had no usable address.
        if (seen[rec.name]) continue;
        std::optional<uint32_t> addr;
        if (auto it = addresses.find(rec.name); it != addresses.end()) addr = it->second;
        if (!addr && rec.space == 'H' && listing) {
            // Each module's listing is fetched once, and a failed read is cached as empty text
            // too.
            auto [it, fresh] = listings.try_emplace(rec.module);
            if (fresh) it->second = listing(rec.module);
            addr = listingAddress(it->second, rec.name);
        }
        if (!addr) {
            // Only bit variables are reported; other symbols without an address are dropped
            // silently.
            if (rec.space == 'H') result.warnings.push_back(rec.name + ": bit variable without an address");
            continue;
        }
        auto value = hostValue(rec.space, *addr);
        if (!value) continue;
        seen[rec.name] = true;
        result.symbols.push_back({rec.name, *value, typeCode(rec.chain)});
    }
    result.ok = true;
    return result;
}

SymbolLoad loadSdccSymbols(const std::string& firmware) {
    namespace fs = std::filesystem;
    // For example, out/blink.ihx leads to out/blink.cdb.
    fs::path cdb = fs::path(firmware).replace_extension(".cdb");
    SymbolLoad result;
    const FileText file = readRegularFile(cdb.string(), kMaxFileSize);
    if (file.fault == FileFault::CannotOpen) {
        result.error = cdb.string() + ": cannot read the symbol file (sdcc writes it with --debug)";
        return result;
    }
    if (!file.ok()) {
        result.error = cdb.string() + ": " + file.error;
        return result;
    }
    fs::path dir = cdb.parent_path();
    auto listing = [dir](std::string_view module) {
        // The module name comes from the file's text, so only a plain name is joined to the
        // directory. Any other yields an empty listing, and its bit variables end as warnings.
        bool plainName = !module.empty() && module != "." && module != ".." &&
                         module.find_first_of("/\\") == std::string_view::npos;
        if (!plainName) return std::string();
        return readListing(dir / (std::string(module) + ".rst"));
    };
    result = parseSdccCdb(file.text, listing);
    if (!result.ok) result.error = cdb.string() + ": " + result.error;
    return result;
}

}  // namespace sim
