// The command interpreter: logging, the two listings as their readers take
// them apart, assignments and errors.
#include "kit/Services.h"
#include "kit/TestSupport.h"
#include "sim/Host.h"
#include "sim/HostFunctions.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace sim;
namespace fs = std::filesystem;

namespace {

// Runs commands through the host, both by execute and by the module's AgsiExecuteCommand, and
// checks the result, the output, the registers and the log files. readPublics and readVtregs
// repeat the parsing rules of the symbol popup, so a change of the listing format that the popup
// could not read fails here. Each test gets a new host with five symbols and four VTREGs, and a
// temporary directory as the current one, since the log names are relative. A running log is state
// of the host that lasts from command to command until "log off" or a write error.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline drops the newline and gives no empty last line for a text that ends with one.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string trimLeft(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    // A text of blanks only gives an empty string; without the test, substr would throw for npos.
    return i == std::string::npos ? "" : s.substr(i);
}

// What the module's public-listing reader takes from each line: name(address).
std::vector<std::string> readPublics(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& raw : lines(text)) {
        // Searched in the raw line, because the pattern starts with a blank that trimLeft would
        // remove in front of a leading code address.
        if (raw.find(" C:0x") != std::string::npos) continue;
        std::string line = trimLeft(raw);
        size_t sp = line.find(' ');
        if (sp == std::string::npos) continue;
        std::string address = line.substr(0, sp);
        std::string rest = trimLeft(line.substr(sp + 1));
        size_t sp2 = rest.find(' ');
        // The name counts only when a blank follows it, so a line that ends with the name is
        // dropped. "D:0x30 _count uchar" gives _count(D:0x30).
        if (sp2 == std::string::npos) continue;
        out.push_back(rest.substr(0, sp2) + "(" + address + ")");
    }
    return out;
}

// What the module's VTREG-listing reader takes: name and type code.
std::vector<std::pair<std::string, int>> readVtregs(const std::string& text) {
    std::vector<std::pair<std::string, int>> out;
    // Lives outside the loop on purpose: a line whose word is not recognised keeps the type of the
    // line before. -1 means that no type has been recognised yet.
    int type = -1;
    for (const std::string& line : lines(text)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = trimLeft(line.substr(0, colon));
        std::string after = line.substr(colon + 1);
        size_t comma = after.find(',');
        // Without a comma the word is empty, matches none of the types below and so leaves the
        // type as it was.
        std::string word = comma == std::string::npos ? "" : trimLeft(after.substr(0, comma));
        if (word == "ulong") type = 9;
        if (word == "uchar") type = 3;
        if (word == "uint") type = 5;
        if (word == "float") type = 10;
        out.push_back({name, type});
    }
    return out;
}

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first, because the Agsi functions take no host argument and work on the current
        // one, already in the VTREG definitions below.
        host.makeCurrent();
        host.setOutput([this](const std::string& line) { messages += line; });
        // The process id keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("wendra-cmd-" + std::to_string(getpid()));
        fs::create_directories(dir);
        saved = fs::current_path();
        fs::current_path(dir);
        // The top byte of a value is the space and the rest the address. For a bit the address is
        // byte * 8 + bit number: 0x20 * 8 + 3 = 0x103, listed as B:0x20.3.
        host.setPublicSymbols({
            {"_count", 0xF0000030, 3},
            {"_table", 0x01000100, 5},
            {"_flag", 0xF0000000 | (0x20 * 8 + 3), 1},
            {"_ibuf", 0xF3000090, 2},
            {"_main", 0xFF000123, 15},
        });
        AgsiDefineVTR("TM_B", AGSI_VTR_BYTE, 0x12);
        AgsiDefineVTR("TM_W", AGSI_VTR_WORD, 0x1234);
        AgsiDefineVTR("TM_L", AGSI_VTR_LONG, 7);
        // A VTREG value is passed as a 32-bit word, so a float goes in as its bit pattern, not
        // converted to a whole number.
        AgsiDefineVTR("TM_F", AGSI_VTR_FLOAT, floatBits(1.5f));
    }
    void TearDown() override {
        // The old directory is restored before the removal, so that the process does not end up
        // standing in a deleted one.
        fs::current_path(saved);
        fs::remove_all(dir);
    }
    uint32_t vtreg(const char* name) {
        uint32_t v = 0;
        host.readVtreg(host.findVtreg(name), v);
        return v;
    }
    Host host;
    std::string messages;
    fs::path dir, saved;
};

TEST_F(CommandTest, PublicListingAsTheReaderTakesItApart) {
    // "log off" has to come before the file is read, as it ends the log and so completes the file.
    for (const char* c : {"Log >publics.dat", "dir public", "log off"})
        ASSERT_TRUE(AgsiExecuteCommand(c)) << c;
    const std::string text = test::ReadAll("publics.dat");
    EXPECT_EQ(readPublics(text), (std::vector<std::string>{
        "_count(D:0x30)", "_table(X:0x0100)", "_flag(B:0x20.3)", "_ibuf(I:0x90)"}));
    // The code symbol is in the listing, and only the reader leaves it out; its line must keep the
    // blank before C: for that to work.
    EXPECT_NE(text.find(" C:0x0123 _main"), std::string::npos);
}

TEST_F(CommandTest, VtregListingAsTheReaderTakesItApart) {
    for (const char* c : {"Log >vtreg.dat", "dir vtreg", "log off"}) ASSERT_TRUE(AgsiExecuteCommand(c));
    const auto regs = readVtregs(test::ReadAll("vtreg.dat"));
    // The host's own four ports come before the registers a module defines, and those keep the
    // order of their definition.
    const std::vector<std::pair<std::string, int>> expected = {
        {"PORT0", 3}, {"PORT1", 3}, {"PORT2", 3}, {"PORT3", 3},
        {"TM_B", 3}, {"TM_W", 5}, {"TM_L", 9}, {"TM_F", 10}};
    EXPECT_EQ(regs, expected);
    const CommandResult r = host.execute("dir vtreg");
    EXPECT_NE(r.output.find("TM_B: uchar, 0x12\n"), std::string::npos);
    EXPECT_NE(r.output.find("TM_F: float, 1.5\n"), std::string::npos);
    EXPECT_NE(r.output.find("PORT1: uchar, 0xFF\n"), std::string::npos);
}

TEST_F(CommandTest, LogCoversOnlyTheOutputBetweenLogAndLogOff) {
    host.execute("dir vtreg");
    // Also covers a command in capitals and a blank between > and the file name.
    host.execute("LOG > out.txt");
    host.execute("DIR PUBLIC");
    host.execute("log off");
    host.execute("dir vtreg");
    // The second run happens after "log off", so it yields the expected text without touching the
    // file.
    EXPECT_EQ(test::ReadAll("out.txt"), host.execute("dir public").output);
    host.execute("Log >out.txt");   // a new log starts empty
    host.execute("log off");
    EXPECT_EQ(test::ReadAll("out.txt"), "");
}

// A log that cannot be written (a full file system, here /dev/full) stops
// with the message box of a file error, which a run without a person counts
// and fails; the command's output still reaches the command line.
TEST_F(CommandTest, LogWriteErrorsStopTheLogWithAFileErrorBox) {
    // Opening /dev/full succeeds and only writing fails, so the error shows up with the next
    // command and not with this one.
    ASSERT_TRUE(host.execute("Log >/dev/full").ok);
    kit::test::clearMessageTexts();
    // Taken as a baseline, because the count is compared for its increase and not for a fixed
    // number.
    const size_t fileErrors = kit::fileErrorBoxCount();
    const CommandResult r = host.execute("dir vtreg");
    EXPECT_FALSE(r.ok);
    const std::string error = "Log: cannot write /dev/full (No space left on device); logging stopped";
    // The second "dir vtreg" runs with the log already stopped, so it returns the plain listing.
    // The failed command must have given the same text, with the error line after it.
    EXPECT_EQ(r.output, host.execute("dir vtreg").output + "*** error: " + error + "\n");
    EXPECT_EQ(kit::test::messageTexts(), std::vector<std::string>{error});
    EXPECT_EQ(kit::fileErrorBoxCount(), fileErrors + 1);
    EXPECT_TRUE(host.execute("dir vtreg").ok) << "the log has stopped";
    EXPECT_EQ(kit::fileErrorBoxCount(), fileErrors + 1);
    // The log is started anew, since the error above ended it. Starting it succeeds, so the
    // failure has to come from "dir public".
    EXPECT_FALSE(AgsiExecuteCommand("Log >/dev/full") && AgsiExecuteCommand("dir public"))
        << "the module learns of it too";
}

TEST_F(CommandTest, ErrorsAreNotLogged) {
    host.execute("Log >err.txt");
    host.execute("nonsense");
    host.execute("log off");
    EXPECT_EQ(test::ReadAll("err.txt"), "");
}

TEST_F(CommandTest, Assignments) {
    struct Case { const char* command; bool ok; const char* reg; uint32_t value; };
    // The rows run in order on the same registers, so a refused command is checked against the
    // value the last accepted one left: TM_B stays 5 through six refusals. The limits are those of
    // the width: 255, 65535 and 0xFFFFFFFF. A float takes decimal and hexadecimal numbers, 0x10
    // giving 16.0, but no overflow, no nan and no trailing characters.
    const Case cases[] = {
        {"TM_B = 0x7F", true, "TM_B", 0x7F},
        {"TM_B=200", true, "TM_B", 200},
        {"tm_b = 5", true, "TM_B", 5},
        {"TM_B = 256", false, "TM_B", 5},
        {"TM_B = -1", false, "TM_B", 5},
        {"TM_B = abc", false, "TM_B", 5},
        {"TM_B = 0x", false, "TM_B", 5},
        {"TM_B =", false, "TM_B", 5},
        {"TM_W = 65535", true, "TM_W", 0xFFFF},
        {"TM_W = 65536", false, "TM_W", 0xFFFF},
        {"TM_L = 0xFFFFFFFF", true, "TM_L", 0xFFFFFFFF},
        {"TM_L = 0x100000000", false, "TM_L", 0xFFFFFFFF},
        {"TM_F = 2.5", true, "TM_F", floatBits(2.5f)},
        {"TM_F = 25", true, "TM_F", floatBits(25.0f)},
        {"TM_F = 0x10", true, "TM_F", floatBits(16.0f)},
        {"TM_F = 1e999", false, "TM_F", floatBits(16.0f)},
        {"TM_F = nan", false, "TM_F", floatBits(16.0f)},
        {"TM_F = 2.5x", false, "TM_F", floatBits(16.0f)},
    };
    for (const Case& c : cases) {
        const CommandResult r = host.execute(c.command);
        EXPECT_EQ(r.ok, c.ok) << c.command;
        EXPECT_EQ(vtreg(c.reg), c.value) << c.command;
        if (!c.ok) {
            EXPECT_TRUE(r.output.starts_with("*** error: ")) << c.command << ": " << r.output;
        }
    }
}

TEST_F(CommandTest, SfrAssignmentActsAsTheProgram) {
    ASSERT_TRUE(host.execute("P1 = 0x55").ok);
    EXPECT_EQ(host.readSfr(0x90), 0x55);
    // The command has to set the port latch as well as the register, as a write by the firmware
    // does.
    EXPECT_EQ(host.portLatch(1), 0x55);
    ASSERT_TRUE(host.execute("acc = 3").ok);
    EXPECT_EQ(host.readSfr(0xE0), 3);
    EXPECT_FALSE(host.execute("P1 = 0x155").ok);
    EXPECT_FALSE(host.execute("EA = 1").ok);   // a bit, not a register
    // Still the first value: the refused 0x155, too large for a byte, was not cut down to 0x55 or
    // written in part. The value alone could not show such a cut, hence the check of ok above.
    EXPECT_EQ(host.readSfr(0x90), 0x55);
}

TEST_F(CommandTest, BadCommandsGiveAnErrorLineAndChangeNothing) {
    const char* bad[] = {"frobnicate", "dir", "dir nothing", "Log", "Log >", "log on",
                         "= 5", "NOSUCH = 1", "\x01\xFF\xFE garbage", "log >no/such/dir/x.dat"};
    for (const char* c : bad) {
        // The messages pile up over a test, so they are emptied for the comparison with this one
        // command's output.
        messages.clear();
        const CommandResult r = host.execute(c);
        EXPECT_FALSE(r.ok) << c;
        EXPECT_TRUE(r.output.starts_with("*** error: ")) << c;
        // One newline means one line, even for input with control characters.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c;
        EXPECT_EQ(messages, r.output) << c;
        EXPECT_FALSE(AgsiExecuteCommand(c)) << c;
    }
    EXPECT_EQ(vtreg("TM_B"), 0x12u);
    // A failed Log leaves no log running.
    host.execute("dir vtreg");
    // The last bad command names x.dat in a folder that does not exist; the file must not turn up
    // in the current directory instead.
    EXPECT_FALSE(fs::exists("x.dat"));
    // Empty and blank input is no error, unlike an unknown word.
    EXPECT_TRUE(host.execute("").ok);
    EXPECT_TRUE(host.execute("   ").ok);
}

TEST_F(CommandTest, LogFileNameMayHoldAnEqualsSign) {
    // The = also marks an assignment. Were it looked for before the Log command, this line would
    // be taken as an assignment to "Log >a" and refused.
    ASSERT_TRUE(host.execute("Log >a=b.dat").ok);
    host.execute("dir vtreg");
    host.execute("log off");
    EXPECT_EQ(test::ReadAll("a=b.dat"), host.execute("dir vtreg").output);
}

// The listings of a real SDCC build, read as the symbol popup reads them: every
// name it takes is found by the host's lookup at the address the line gives.
TEST_F(CommandTest, ListingsOfRealFirmwareAsThePopupReadsThem) {
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    // Without the variable the path is relative to the empty temporary directory, so the file is
    // not found and the test is skipped.
    const fs::path firmware = fs::path(bin ? bin : "") / "firmware" / "symbols" / "symbols.ihx";
    if (!fs::exists(firmware)) GTEST_SKIP() << "no SDCC-built " << firmware;
    ASSERT_TRUE(host.loadFirmware(firmware.string())) << messages;
    for (const char* c : {"Log >publics.dat", "dir public", "log off",
                          "Log >vtreg.dat", "dir vtreg", "log off"})
        ASSERT_TRUE(AgsiExecuteCommand(c)) << c;

    std::map<std::string, std::string> listed;   // name -> address text
    for (const std::string& entry : readPublics(test::ReadAll("publics.dat"))) {
        const size_t open = entry.find('(');
        // Takes what lies between the brackets: for "P1(D:0x90)", 10 characters with the bracket
        // at 2, it is 10 - 2 - 2 = 6 characters from position 3, "D:0x90".
        listed[entry.substr(0, open)] = entry.substr(open + 1, entry.size() - open - 2);
    }
    struct Case { const char* name; const char* address; uint64_t value; uint32_t type; };
    // The bit rows follow from byte * 8 + bit: B:0xB0.4 is 0x580 + 4 = 0x584, and B:0x20.0 is
    // 0x100.
    const Case cases[] = {
        {"P1", "D:0x90", 0xF0000090, SYM_UCHAR},
        {"SP", "D:0x81", 0xF0000081, SYM_UCHAR},
        {"MYSFR", "D:0xC8", 0xF00000C8, SYM_UCHAR},
        {"P3_4", "B:0xB0.4", 0xF0000584, SYM_BIT},
        {"SDA_LINE", "B:0x90.7", 0xF0000487, SYM_BIT},
        {"CY", "B:0xD0.7", 0xF0000687, SYM_BIT},
        {"ready", "B:0x20.0", 0xF0000100, SYM_BIT},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(listed.count(c.name)) << c.name;
        EXPECT_EQ(listed[c.name], c.address) << c.name;
        SymbolQuery q{};
        q.mask = 0x207;
        // q starts as all zeros and at most size - 1 characters are copied, so the name stays
        // terminated even when it is cut.
        std::strncpy(q.name, c.name, sizeof q.name - 1);
        AgsiGetSymbolByName(&q);
        EXPECT_EQ(q.found, 1u) << c.name;
        EXPECT_EQ(q.value, c.value) << c.name;
        EXPECT_EQ(q.type, c.type) << c.name;
    }
    // Every listed name is found, in the space its address names.
    const std::map<char, uint32_t> spaces = {{'D', AGSI_SPACE_DATA}, {'B', AGSI_SPACE_DATA},
                                             {'I', AGSI_SPACE_IDATA}, {'X', AGSI_SPACE_XDATA}};
    for (const auto& [name, address] : listed) {
        SymbolQuery q{};
        std::strncpy(q.name, name.c_str(), sizeof q.name - 1);
        AgsiGetSymbolByName(&q);
        ASSERT_EQ(q.found, 1u) << name;
        // Asserted before the lookup below, because at() throws for a letter that is not in the
        // map.
        ASSERT_TRUE(spaces.count(address[0])) << name << " " << address;
        EXPECT_EQ(q.value >> 24, spaces.at(address[0])) << name;
        // Bits share the DATA space with bytes, so the space alone cannot tell B from D; the type
        // has to.
        EXPECT_EQ(q.type == SYM_BIT, address[0] == 'B') << name;
    }
    // A missing name makes operator[] insert an empty string, whose first character reads as zero,
    // so the check fails without a crash.
    for (const char* name : {"count", "wide", "total"}) EXPECT_EQ(listed[name][0], 'D') << name;
    EXPECT_EQ(listed["ibuf"][0], 'I');
    EXPECT_EQ(listed["xbuf"][0], 'X');
    for (const char* code : {"main", "helper", "ctable"}) EXPECT_FALSE(listed.count(code)) << code;

    const auto regs = readVtregs(test::ReadAll("vtreg.dat"));
    EXPECT_EQ(regs.front(), (std::pair<std::string, int>{"PORT0", 3}));
}

}  // namespace
