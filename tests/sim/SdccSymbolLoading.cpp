// The firmware's public symbols from a real SDCC build (tests/sim/firmware/symbols.c).
#include "sim/SdccSymbols.h"
#include "sim/Host.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include "support/Files.h"

namespace fs = std::filesystem;

namespace {

// Checks how the debug records that SDCC writes become symbols for the host. The fixture loads one
// real build into a map by name, and its tests check spaces, types and addresses; they are skipped
// when that build is absent. The parsing tests need no compiler: they use short record texts or
// files in a scratch folder to check errors and warnings. Expected values come from in(), which
// puts the memory space above bit 23 and the address below it, so address 0x30 gives space << 24 |
// 0x30.
uint64_t in(uint32_t space, uint32_t addr) { return uint64_t(space) << 24 | addr; }

class SdccSymbolLoading : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("WENDRA_BIN_DIR");
        firmware = fs::path(bin ? bin : "") / "firmware" / "symbols" / "symbols.ihx";
        if (!fs::exists(firmware))
            GTEST_SKIP() << "no SDCC-built " << firmware << " (sdcc not found at configure time)";
        // The loader is given the .ihx path and reads the .cdb with the same stem beside it.
        auto load = sim::loadSdccSymbols(firmware.string());
        ASSERT_TRUE(load.ok) << load.error;
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(load.warnings.empty()) << load.warnings.front();
        for (const auto& s : load.symbols) symbols[s.name] = s;
    }
    fs::path firmware;
    std::map<std::string, sim::PublicSymbol> symbols;
};

TEST_F(SdccSymbolLoading, EverySpaceWithItsHostValueAndType) {
    // SFRs such as MYSFR and P1 are expected in the DATA space, and so are bits; only the type
    // SYM_BIT tells a bit from a byte there.
    struct Expect {
        const char* name;
        uint32_t space;
        uint32_t type;
    } expected[] = {
        {"count", AGSI_SPACE_DATA, sim::SYM_UCHAR},   {"wide", AGSI_SPACE_DATA, sim::SYM_UINT},
        {"total", AGSI_SPACE_DATA, sim::SYM_LONG},    {"ibuf", AGSI_SPACE_IDATA, sim::SYM_UCHAR},
        {"xbuf", AGSI_SPACE_XDATA, sim::SYM_UCHAR},   {"xlong", AGSI_SPACE_XDATA, sim::SYM_ULONG},
        {"ctable", AGSI_SPACE_CODE, sim::SYM_UCHAR},  {"main", AGSI_SPACE_CODE, sim::SYM_FUNC},
        {"helper", AGSI_SPACE_CODE, sim::SYM_FUNC},   {"MYSFR", AGSI_SPACE_DATA, sim::SYM_UCHAR},
        {"SDA_LINE", AGSI_SPACE_DATA, sim::SYM_BIT},  {"ready", AGSI_SPACE_DATA, sim::SYM_BIT},
        {"busy", AGSI_SPACE_DATA, sim::SYM_BIT},      {"P1", AGSI_SPACE_DATA, sim::SYM_UCHAR},
    };
    for (const Expect& e : expected) {
        // Has to come before the lookup, because operator[] would insert an empty symbol for a
        // missing name and the checks would then compare against that.
        ASSERT_TRUE(symbols.count(e.name)) << e.name;
        const auto& s = symbols[e.name];
        EXPECT_EQ(s.value >> 24, e.space) << e.name;
        EXPECT_EQ(s.type, e.type) << e.name;
    }
    EXPECT_FALSE(symbols.count("hidden")) << "file statics are not public";
}

TEST_F(SdccSymbolLoading, AddressesAndBitEncoding) {
    EXPECT_EQ(symbols["MYSFR"].value, in(AGSI_SPACE_DATA, 0xC8));
    // A bit's address is its byte address times 8 plus the bit number: 0x97 is bit 7 of the byte
    // at 0x90, which gives 0x480 + 7 = 0x487.
    EXPECT_EQ(symbols["SDA_LINE"].value, in(AGSI_SPACE_DATA, 0x90 << 3 | 7)) << "sbit at 0x97 is P1 bit 7";
    // 0x584 is 0xB0 << 3 | 4, bit 4 of P3 at 0xB0.
    EXPECT_EQ(symbols["P3_4"].value, in(AGSI_SPACE_DATA, 0x584));
    // Two bit variables in the bit-addressable bytes from 0x20, one after the other.
    uint64_t ready = symbols["ready"].value & 0xFFFF, busy = symbols["busy"].value & 0xFFFF;
    EXPECT_EQ(ready >> 3, 0x20u);
    // Adding 1 also holds across a byte boundary: after bit 7 of 0x20, encoded 0x107, comes 0x108,
    // bit 0 of 0x21.
    EXPECT_EQ(busy, ready + 1);
    // The build chooses the address, so only its range is checked: directly addressed RAM ends at
    // 0x7F, and direct addresses from 0x80 up reach the SFRs.
    EXPECT_LT(symbols["count"].value & 0xFFFF, 0x80u);
    EXPECT_LT(symbols["main"].value & 0xFFFF, 0x10000u);
}

TEST(SdccSymbolParsing, MalformedRecordsNameTheLine) {
    // Two well-formed records come first, so the 3 shows that lines count from 1 and that a good
    // start does not save the load.
    auto load = sim::parseSdccCdb("M:x\nS:G$a$0_0$0({1}SC:U),E,0,0\nS:G$broken\n");
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.error, "line 3: malformed symbol record");
    load = sim::parseSdccCdb("L:G$a$0_0$0:XYZ\n");
    EXPECT_EQ(load.error, "line 1: malformed address record");
}

TEST(SdccSymbolParsing, BitWithoutAddressIsAWarningAndOthersStay) {
    // f has a symbol record but no address record. The L record gives a the address 30, which is
    // read as hexadecimal 0x30.
    auto load = sim::parseSdccCdb("M:m\nS:G$f$0_0$0({1}SB0$1:U),H,0,0\nS:G$a$0_0$0({1}SC:U),E,0,0\nL:G$a$0_0$0:30\n");
    ASSERT_TRUE(load.ok);
    ASSERT_EQ(load.symbols.size(), 1u);
    EXPECT_EQ(load.symbols[0].value, in(AGSI_SPACE_DATA, 0x30));
    EXPECT_EQ(load.warnings, std::vector<std::string>{"f: bit variable without an address"});
}

// A symbol file or listing that is a device or a FIFO is neither read for
// ever nor waited for.
TEST(SdccSymbolParsing, SymbolFilesThatAreNoRegularFilesAreRefused) {
    namespace fs = std::filesystem;
    const fs::path folder = test::FreshTestFolder("wendra-cdb-");
    fs::create_symlink("/dev/zero", folder / "zero.cdb");
    // Opening a FIFO to read blocks until a writer appears, so a loader that simply opened it
    // would hang here.
    ASSERT_EQ(::mkfifo((folder / "fifo.cdb").c_str(), 0600), 0);
    for (const char* stem : {"zero", "fifo"}) {
        auto load = sim::loadSdccSymbols((folder / (std::string(stem) + ".ihx")).string());
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.error, (folder / (std::string(stem) + ".cdb")).string() + ": not a regular file");
    }

    // A bit variable whose listing is /dev/zero has no address; the rest loads.
    test::WriteAll(folder / "fw.cdb", "M:m\nS:G$f$0_0$0({1}SB0$1:U),H,0,0\nS:G$a$0_0$0({1}SC:U),E,0,0\nL:G$a$0_0$0:30\n");
    // The listing is named after the module in the M:m record.
    fs::create_symlink("/dev/zero", folder / "m.rst");
    auto load = sim::loadSdccSymbols((folder / "fw.ihx").string());
    ASSERT_TRUE(load.ok) << load.error;
    ASSERT_EQ(load.symbols.size(), 1u);
    EXPECT_EQ(load.warnings, std::vector<std::string>{"f: bit variable without an address"});
    fs::remove_all(folder);
}

// A symbol file of garbage (nothing SDCC writes) and a malformed one both
// leave the firmware without symbols with the same note.
TEST(SdccSymbolParsing, GarbageAndMalformedSymbolFilesGiveTheSameNote) {
    namespace fs = std::filesystem;
    const fs::path folder = test::FreshTestFolder("wendra-cdb-");
    const fs::path firmware = folder / "fw.ihx";
    // A lone end-of-file record is valid Intel HEX, so the firmware loads in each case and only
    // the symbol file makes a difference.
    test::WriteAll(firmware, ":00000001FF\n");
    // The fixed seed gives the same garbage on each run.
    std::mt19937 random(3);
    std::string garbage(4000, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    // Records have a colon after their letter, so without colons no line of the garbage can pass
    // for a malformed record and change the expected error.
    std::replace(garbage.begin(), garbage.end(), ':', '.');
    const struct {
        const char* what;
        std::string cdb;
        std::string error;
    } cases[] = {
        {"malformed", "M:x\nS:G$broken\n", "line 2: malformed symbol record"},
        {"garbage", garbage, sim::kNoRecords},
        {"empty", "", sim::kNoRecords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteAll(folder / "fw.cdb", c.cdb);
        sim::Host host;
        std::string said;
        host.setOutput([&](const std::string& text) { said += text; });
        ASSERT_TRUE(host.loadFirmware(firmware.string()));
        // The whole output is compared, so any extra line from the host fails the case too.
        EXPECT_EQ(said, "no symbols for " + firmware.string() + ": " + (folder / "fw.cdb").string() + ": " + c.error + "\n");
    }
    fs::remove_all(folder);
}

TEST(SdccSymbolParsing, MissingFileIsAClearError) {
    // The .ihx is absent as well, yet the error names the .cdb, the file the symbols would come
    // from.
    auto load = sim::loadSdccSymbols("/nonexistent/fw.ihx");
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.error, "/nonexistent/fw.cdb: cannot read the symbol file (sdcc writes it with --debug)");
}

}  // namespace
