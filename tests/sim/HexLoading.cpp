// Intel HEX loading: good files load, every fault names its line and loads nothing.
#include "sim/IntelHex.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/Files.h"

namespace {

// Two records of three bytes each, at addresses 0 and 3, then the end-of-file record. Each
// checksum brings the sum of its record to 0 modulo 256: 03 + 02 + 06 = 0B, so the first one ends
// in F5.
const char* kGood =
    ":03000000020006F5\n"
    ":0300030002006791\n"
    ":00000001FF\n";

TEST(HexLoading, LoadsRecordsIntoAFreshImage) {
    // Filled with a value that stands for an older image, so any byte carried over from it can be
    // recognised at code[6], the first address past the loaded data.
    std::vector<uint8_t> code(0x10000, 0x11);
    auto load = sim::loadIntelHex(kGood, code);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.bytesLoaded, 6u);
    // Checked before the elements are read, since the loader sets the size of the vector.
    ASSERT_EQ(code.size(), sim::kCodeSize);
    EXPECT_EQ(code[0], 0x02);
    EXPECT_EQ(code[2], 0x06);
    EXPECT_EQ(code[5], 0x67);
    EXPECT_EQ(code[6], sim::kErasedCode) << "bytes of the previous image are gone";
}

TEST(HexLoading, AcceptsCrLfAndBlankLinesAndLowerCase) {
    // Starts out empty: a successful load has to size the image by itself.
    std::vector<uint8_t> code;
    auto load = sim::loadIntelHex("\r\n:03000000020006f5\r\n\r\n:00000001ff\r\n", code);
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(code[1], 0x00);
}

// A data record of the bytes at address, with its checksum.
std::string dataRecord(unsigned address, std::vector<uint8_t> bytes) {
    // Byte count, address high, address low and record type 0 for data. The count is a single
    // byte, so a record can carry at most 255 bytes.
    std::vector<uint8_t> record = {uint8_t(bytes.size()), uint8_t(address >> 8), uint8_t(address), 0};
    record.insert(record.end(), bytes.begin(), bytes.end());
    uint8_t sum = 0;
    for (uint8_t b : record) sum = uint8_t(sum + b);
    // The two's complement of the sum. For the bytes 1 and 2 at address 0 the sum is 2 + 1 + 2 =
    // 5, so the checksum is 0xFB.
    record.push_back(uint8_t(-sum));
    std::string text = ":";
    for (uint8_t b : record) {
        // Two digits and the terminating zero that snprintf writes.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    return text + "\n";
}

// Records that overwrite earlier ones load, the later bytes kept, with a
// warning naming the lines; beyond ten such records the rest are counted.
TEST(HexLoading, OverlappingRecordsWarnNamingTheLines) {
    std::string many;
    for (int i = 0; i < 13; ++i) many += dataRecord(0x40, {uint8_t(i)});
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> warnings;
        uint8_t at2;
    } cases[] = {
        {"apart", dataRecord(0, {1, 2}) + dataRecord(2, {3, 4}), {}, 3},
        {"one over another", dataRecord(0, {1, 2, 3, 4}) + dataRecord(0x10, {9}) + dataRecord(2, {7, 8}),
         {"line 3: overlaps line 1 at 0x0002-0x0003; its bytes replace the earlier ones"}, 7},
        {"one over two", dataRecord(0, {1, 2}) + "\n" + dataRecord(2, {3, 4}) + dataRecord(1, {5, 6}),
         {"line 4: overlaps lines 1 and 3 at 0x0001-0x0002; its bytes replace the earlier ones"}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> code;
        auto load = sim::loadIntelHex(c.text + ":00000001FF\n", code);
        ASSERT_TRUE(load.ok) << load.error;
        EXPECT_EQ(load.warnings, c.warnings);
        EXPECT_EQ(code[2], c.at2);
    }
    std::vector<uint8_t> code;
    auto load = sim::loadIntelHex(many + ":00000001FF\n", code);
    ASSERT_TRUE(load.ok) << load.error;
    ASSERT_EQ(load.warnings.size(), 11u);
    EXPECT_EQ(load.warnings[9], "line 11: overlaps line 10 at 0x0040-0x0040; its bytes replace the earlier ones");
    EXPECT_EQ(load.warnings[10], "2 more records overlap earlier ones");
    // The last of the thirteen records carries 12, so later bytes win even where the warning is
    // only counted.
    EXPECT_EQ(code[0x40], 12);
}

TEST(HexLoading, FaultsNameTheLineAndLoadNothing) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {":03000000020006F5\n:0300030002006792\n:00000001FF\n", "line 2: bad checksum 0x92, expected 0x91"},
        {":03000000020006F5\n:00000007F9\n:00000001FF\n", "line 2: unknown record type 0x07"},
        {":02FFFF000102FD\n:00000001FF\n", "line 1: data outside code memory (2 bytes at 0xFFFF)"},
        {":020000040001F9\n:0100000000FF\n:00000001FF\n", "line 2: data outside code memory (1 bytes at 0x10000)"},
        {":03000000020006F5\n:030003000200\n", "line 2: truncated record (6 of 8 bytes)"},
        {":0300\n", "line 1: truncated record"},
        {"03000000020006F5\n:00000001FF\n", "line 1: does not start with ':'"},
        {":0300000002000G\n", "line 1: not a hex digit at column 15"},
        {":03000000020006F\n", "line 1: odd number of hex digits"},
        {":03000000020006F5\n", "line 1: file ends without an end-of-file record"},
        {"", "line 1: file ends without an end-of-file record"},
        {":0300000002000600F5\n:00000001FF\n", "line 1: record longer than its byte count"},
    };
    for (const Case& c : cases) {
        // A known filling shows whether anything was stored. Several cases begin with a good
        // record that would put 0x02 at address 0 if records were stored as they are read.
        std::vector<uint8_t> code(0x10000, 0x5A);
        auto load = sim::loadIntelHex(c.text, code);
        EXPECT_FALSE(load.ok) << c.text;
        EXPECT_EQ(load.error, c.message) << c.text;
        EXPECT_EQ(code[0], 0x5A) << "nothing loaded: " << c.text;
    }
}

TEST(HexLoading, SurvivesArbitraryBytes) {
    std::string junk;
    // Because 131 is odd, each run of 256 steps yields every byte value once, including line ends,
    // colons and zero bytes. The pattern is the same on every run, so a failure can be repeated.
    for (int i = 0; i < 4096; ++i) junk += char((i * 131 + 7) & 0xFF);
    std::vector<uint8_t> code;
    EXPECT_FALSE(sim::loadIntelHex(junk, code).ok);
    // The leading colon gets the junk past the check of the first character and into the parsing
    // of hex digits.
    EXPECT_FALSE(sim::loadIntelHex(std::string(":") + junk, code).ok);
    // Neither refused load may even resize the caller's vector.
    EXPECT_TRUE(code.empty());
}

TEST(HexLoading, FileErrorsStartWithThePath) {
    std::vector<uint8_t> code;
    auto missing = sim::loadIntelHexFile("/nonexistent/fw.ihx", code);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "/nonexistent/fw.ihx: cannot open the file");

    auto path = std::filesystem::temp_directory_path() / "wendra-hex-test.ihx";
    {
        // The inner scope closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(path);
        out << ":03000000020006F6\n:00000001FF\n";
    }
    auto bad = sim::loadIntelHexFile(path.string(), code);
    // The fault within the file keeps its line number and gets the path in front.
    EXPECT_EQ(bad.error, path.string() + ": line 1: bad checksum 0xF6, expected 0xF5");
    std::filesystem::remove(path);
}

// Files whose size the file system does not tell (devices, FIFOs) and files
// too large for any image are refused without reading them whole, and the
// code memory stays as it was.
TEST(HexLoading, RefusesWhatIsNoRegularFileOrTooLarge) {
    namespace fs = std::filesystem;
    const fs::path folder = test::FreshTestFolder("wendra-hex-");
    const fs::path fifo = folder / "fifo.ihx";
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a loader
    // that did not look at the file type first could hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = folder / "zero.ihx";
    // Reading this device never reaches an end. The link also shows that the type of the target
    // decides, while the error names the path that was given.
    fs::create_symlink("/dev/zero", zero);
    const fs::path large = folder / "large.ihx";
    { std::ofstream(large) << ":00000001FF\n"; }
    // One byte over the limit: 16 << 20 is 16,777,216. The content begins as a valid file, so size
    // alone is the reason to refuse it.
    fs::resize_file(large, (16u << 20) + 1);

    struct Case {
        fs::path path;
        std::string error;
    } cases[] = {
        {fifo, ": not a regular file"},
        {zero, ": not a regular file"},
        {folder, ": a folder, not a file"},
        {large, ": not an Intel HEX file of 64 KiB code (larger than 16 MiB)"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> code(0x10000, 0x5A);
        auto load = sim::loadIntelHexFile(c.path.string(), code);
        EXPECT_FALSE(load.ok) << c.path;
        EXPECT_EQ(load.error, c.path.string() + c.error);
        EXPECT_EQ(code[0], 0x5A) << c.path;
    }
    // Removes the link itself, not the device it points to.
    fs::remove_all(folder);
}

}  // namespace
