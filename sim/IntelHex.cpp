/*
 * Turns Intel HEX text into a 64 KiB code image, one record per line. Each line is trimmed,
 * decoded into bytes, checked for length and checksum and then applied: data goes into a scratch
 * image, address records move the base for the data after them. A tracker remembers which line set
 * each byte and collects warnings about overlaps, while a fault ends the parse with an error that
 * names the line. The file variant reads the text first and puts the path before each message.
 */
#include "sim/IntelHex.h"

#include "sim/FileRead.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace sim {

namespace {

// Full 64 KiB in records of 16 bytes is 4096 lines of 44 characters, about 180 KB.
constexpr size_t kMaxFileSize = 16u << 20;  // far beyond any 64 KiB image

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFFu);
    return buf;
}

// Pads to four digits but does not cut: 0x10000 keeps its five digits, which the out-of-range
// error needs.
std::string hexAddress(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
    return buf;
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// Decodes the hex pairs after ':'; an error text when they are not hex pairs.
std::optional<std::string> decodeRecord(std::string_view digits, std::vector<uint8_t>& bytes) {
    // An even count is needed before the loop, which reads digits[i + 1].
    if (digits.size() % 2 != 0) return "odd number of hex digits";
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = hexDigit(digits[i]);
        int lo = hexDigit(digits[i + 1]);
        // Columns count from 1 at the colon: in ":0G" the bad digit has i = 0 and is the low one,
        // so column 3 is named.
        if (hi < 0 || lo < 0) return "not a hex digit at column " + std::to_string(i + 2 + (hi < 0 ? 0 : 1));
        bytes.push_back(uint8_t(hi << 4 | lo));
    }
    return std::nullopt;
}

// "3", "3 and 7", "3, 7 and 9".
std::string lineList(const std::vector<uint32_t>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    return text;
}

// The line of the record that set each code byte, 0 for none; names the
// earlier records that a record overwrites.
class Overlaps {
public:
    // 0 can mean free because line numbers start at 1.
    Overlaps() : owner_(kCodeSize, 0) {}

    void record(uint32_t line, uint32_t start, size_t count, std::vector<std::string>& warnings) {
        std::vector<uint32_t> earlier;
        uint32_t first = 0, last = 0;
        for (uint32_t a = start; a < start + count; ++a) {
            if (const uint32_t before = owner_[a]) {
                if (earlier.empty()) first = a;
                last = a;
                if (std::find(earlier.begin(), earlier.end(), before) == earlier.end()) earlier.push_back(before);
            }
            owner_[a] = line;
        }
        if (earlier.empty()) return;
        // Counted even when not named: the first ten get a warning each and finish sums up the
        // rest, so 12 overlapping records end with "2 more records".
        if (++overlapping_ > kNamed) return;
        std::sort(earlier.begin(), earlier.end());
        warnings.push_back("line " + std::to_string(line) + ": overlaps line" + (earlier.size() > 1 ? "s " : " ") +
                           lineList(earlier) + " at " + hexAddress(first) + "-" + hexAddress(last) +
                           "; its bytes replace the earlier ones");
    }
    void finish(std::vector<std::string>& warnings) const {
        const size_t more = overlapping_ > kNamed ? overlapping_ - kNamed : 0;
        if (more == 1) warnings.push_back("1 more record overlaps earlier ones");
        if (more > 1) warnings.push_back(std::to_string(more) + " more records overlap earlier ones");
    }

private:
    static constexpr size_t kNamed = 10;   // records named one by one
    std::vector<uint32_t> owner_;
    size_t overlapping_ = 0;
};

}  // namespace

HexLoad loadIntelHex(std::string_view text, std::vector<uint8_t>& code) {
    HexLoad result;
    std::vector<uint8_t> image(kCodeSize, kErasedCode);
    std::vector<uint8_t> rec;
    uint32_t base = 0;  // from extended address records
    bool sawEnd = false;
    size_t lineNo = 0;
    Overlaps overlaps;
    // The error carries the current lineNo. Partial counts and warnings are dropped, and code
    // still has the caller's old content.
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        result.bytesLoaded = 0;
        result.warnings.clear();
        return result;
    };

    size_t pos = 0;
    while (pos < text.size() && !sawEnd) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        line = trimmed(line);
        if (line.empty()) continue;
        if (line.front() != ':') return fail("does not start with ':'");
        if (auto why = decodeRecord(line.substr(1), rec)) return fail(*why);
        // Five bytes are the least: count, two offset bytes, type and checksum.
        if (rec.size() < 5) return fail("truncated record");
        size_t count = rec[0];
        if (rec.size() < count + 5) return fail("truncated record (" + std::to_string(rec.size()) + " of " +
                                                std::to_string(count + 5) + " bytes)");
        if (rec.size() > count + 5) return fail("record longer than its byte count");
        uint8_t sum = 0;
        // All bytes with the checksum must add up to 0 modulo 256. For ":0300300002337A1E" the sum
        // before the last byte is 0xE2, so 0x1E is expected.
        for (size_t i = 0; i + 1 < rec.size(); ++i) sum = uint8_t(sum + rec[i]);
        uint8_t expected = uint8_t(-sum);
        if (rec.back() != expected)
            return fail("bad checksum " + hex2(rec.back()) + ", expected " + hex2(expected));
        uint32_t offset = uint32_t(rec[1]) << 8 | rec[2];
        uint8_t type = rec[3];
        const uint8_t* data = rec.data() + 4;
        switch (type) {
        case 0x00: {
            uint32_t start = base + offset;
            // A record may end exactly at the top: 16 bytes at 0xFFF0 give 0x10000 and pass. This
            // check guards the indexing in overlaps and image below.
            if (start + count > kCodeSize)
                return fail("data outside code memory (" + std::to_string(count) + " bytes at " +
                            hexAddress(start) + ")");
            overlaps.record(uint32_t(lineNo), start, count, result.warnings);
            std::copy(data, data + count, image.begin() + start);
            result.bytesLoaded += count;
            break;
        }
        case 0x01:
            if (count != 0) return fail("end-of-file record with data");
            sawEnd = true;
            break;
        case 0x02:
            if (count != 2) return fail("extended segment address record needs 2 bytes");
            // The value counts 16-byte paragraphs: 0x0800 gives base 0x8000.
            base = (uint32_t(data[0]) << 8 | data[1]) << 4;
            break;
        case 0x04:
            if (count != 2) return fail("extended linear address record needs 2 bytes");
            // Only the value 0 keeps data inside 64 KiB; 0x0001 gives base 0x10000, and the next
            // record with data bytes fails.
            base = (uint32_t(data[0]) << 8 | data[1]) << 16;
            break;
        case 0x03:
        case 0x05:
            if (count != 4) return fail("start address record needs 4 bytes");
            break;  // the core starts at 0 after reset
        default: return fail("unknown record type " + hex2(type));
        }
    }
    if (!sawEnd) {
        lineNo = std::max<size_t>(lineNo, 1);
        return fail("file ends without an end-of-file record");
    }
    overlaps.finish(result.warnings);
    code = std::move(image);
    result.ok = true;
    return result;
}

HexLoad loadIntelHexFile(const std::string& path, std::vector<uint8_t>& code) {
    HexLoad result;
    const FileText file = readRegularFile(path, kMaxFileSize);
    switch (file.fault) {
    case FileFault::None: break;
    case FileFault::CannotOpen: result.error = path + ": cannot open the file"; return result;
    case FileFault::TooLarge:
        result.error = path + ": not an Intel HEX file of 64 KiB code (" + file.error + ")";
        return result;
    default: result.error = path + ": " + file.error; return result;
    }
    result = loadIntelHex(file.text, code);
    if (!result.ok) result.error = path + ": " + result.error;
    for (std::string& warning : result.warnings) warning = path + ": " + warning;
    return result;
}

}  // namespace sim
