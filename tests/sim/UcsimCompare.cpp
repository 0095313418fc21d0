// The core against ucsim (s51): the same program, the same number of
// instructions, then registers, SFRs, internal RAM, XDATA and cycles compared.
#include "CpuTestSupport.h"
#include "sim/IntelHex.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using cputest::Rig;

namespace {

// SFRs compared (SBUF and timer 2 differ by design: ucsim keeps the receive
// buffer apart and simulates an 8052).
const uint8_t kComparedSfrs[] = {0x80, 0x81, 0x82, 0x83, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D,
                                 0x90, 0x98, 0xA0, 0xA8, 0xB0, 0xB8, 0xD0, 0xE0, 0xF0};

struct Snapshot {
    std::array<uint8_t, 256> iram{};
    std::map<unsigned, uint8_t> sfr;
    std::map<unsigned, uint8_t> xdata;  // 0x0000-0x00FF and 0xFF00-0xFFFF
    uint16_t pc = 0;
    uint64_t cycles = 0;
};

std::string s51Path() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin"}) {
        fs::path p = fs::path(dir) / "s51";
        if (fs::exists(p)) return p.string();
    }
    return {};
}

fs::path scratchDir() {
    fs::path dir = fs::temp_directory_path() / ("wendra-ucsim-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

bool isHexByte(const std::string& t) {
    return t.size() == 2 && std::isxdigit(uint8_t(t[0])) && std::isxdigit(uint8_t(t[1]));
}

// Parses the lines of one "dump <mem> start stop" into addr -> byte.
void parseDump(const std::vector<std::string>& lines, unsigned stop, std::map<unsigned, uint8_t>& out) {
    struct Row {
        unsigned addr;
        std::vector<std::string> tokens;
    };
    std::vector<Row> rows;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        Row row;
        std::string t;
        in >> t;
        row.addr = unsigned(std::stoul(t, nullptr, 16));
        while (in >> t) row.tokens.push_back(t);
        rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        unsigned end = i + 1 < rows.size() ? rows[i + 1].addr : stop + 1;
        const auto& tok = rows[i].tokens;
        if (!tok.empty() && tok[0].back() == ':') {  // "0xa8 IE: 0b00000000 0x00 '.' 0"
            for (const std::string& t : tok)
                if (t.starts_with("0x")) {
                    out[rows[i].addr] = uint8_t(std::stoul(t, nullptr, 16));
                    break;
                }
            continue;
        }
        unsigned addr = rows[i].addr;
        for (const std::string& t : tok) {
            if (addr >= end || !isHexByte(t)) break;
            out[addr++] = uint8_t(std::stoul(t, nullptr, 16));
        }
    }
}

// How s51 runs: a number of instructions, or (steps 0) until the program
// writes the simif cell at XDATA 0xFFFF; with serial input from a file.
struct UcsimRun {
    unsigned steps = 0;
    std::string crystal = "12M";
    std::string serialInput;   // empty: none
};

Snapshot runUcsim(const fs::path& ihx, const UcsimRun& how) {
    fs::path dir = scratchDir();
    fs::path cmds = dir / "cmds", out = dir / "out", input = dir / "serial-in";
    {
        std::ofstream c(cmds);
        c << "fill iram 0 0xff 0\nfill xram 0 0xffff 0\nreset\n"
          << (how.steps ? "step " + std::to_string(how.steps) : std::string("run")) << "\nstate\n"
          << "dump iram 0 0xff 16\ndump sfr 0x80 0xff 16\n"
          << "dump xram 0 0xff 16\ndump xram 0xff00 " << (how.steps ? "0xffff" : "0xfffe") << " 16\nquit\n";
    }
    std::string options = " -X " + how.crystal;
    if (!how.steps) options += " -I 'if=xram[0xffff]'";
    if (!how.serialInput.empty()) {
        std::ofstream(input, std::ios::binary) << how.serialInput;
        options += " -S 'in=" + input.string() + ",out=/dev/null'";
    }
    // A program that s51 never sees stop must not hang the test.
    std::string cmd = "timeout 60 " + s51Path() + " -t C52" + options + " -b '" + ihx.string() + "' < '" + cmds.string() +
                      "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // s51 echoes the commands first; the dumps follow the state report, one
    // after the other, each starting where the addresses jump.
    std::istringstream text(test::ReadAll(out));
    Snapshot snap;
    std::map<unsigned, uint8_t> iram;
    std::map<unsigned, uint8_t>* targets[] = {&iram, &snap.sfr, &snap.xdata, &snap.xdata};
    const unsigned stops[] = {0xFF, 0xFF, 0xFF, how.steps ? 0xFFFFu : 0xFFFEu};
    std::string line;
    bool inDumps = false;
    int section = -1;
    unsigned last = 0;
    std::vector<std::string> lines;
    auto flush = [&] {
        if (section >= 0 && section < 4) parseDump(lines, stops[section], *targets[section]);
        lines.clear();
    };
    while (std::getline(text, line)) {
        if (auto at = line.find("PC= 0x"); at != std::string::npos && line.starts_with("CPU state="))
            snap.pc = uint16_t(std::stoul(line.substr(at + 4), nullptr, 16));
        if (line.starts_with("Total time since last reset=")) {
            auto open = line.rfind('(');
            snap.cycles = std::stoull(line.substr(open + 1)) / 12;
        }
        if (line.starts_with("Simulation: ")) inDumps = true;
        if (!inDumps || !line.starts_with("0x")) continue;
        unsigned addr = unsigned(std::stoul(line, nullptr, 16));
        if (section < 0 || addr < last || addr > last + 0x100) {
            flush();
            ++section;
        }
        last = addr;
        lines.push_back(line);
    }
    flush();
    EXPECT_EQ(iram.size(), 256u) << "s51 output not understood:\n" << test::ReadAll(out);
    for (auto [addr, v] : iram) snap.iram[addr & 0xFF] = v;
    std::map<unsigned, uint8_t> sfr;
    for (uint8_t a : kComparedSfrs) sfr[a] = snap.sfr[a];
    snap.sfr = sfr;
    return snap;
}

Snapshot snapshotOf(Rig& rig);

Snapshot runOurs(const std::vector<uint8_t>& code, unsigned steps) {
    Rig rig;
    rig.m.code = code;
    rig.m.code.resize(0x10000, sim::kErasedCode);
    rig.cpu.reset();
    rig.steps(steps);
    return snapshotOf(rig);
}

// Until the program writes the simif cell, as s51 runs with its interface on.
Snapshot runOursToStop(const std::vector<uint8_t>& code, const std::string& serialInput = {}) {
    Rig rig;
    rig.m.code = code;
    rig.m.code.resize(0x10000, sim::kErasedCode);
    rig.cpu.reset();
    rig.cpu.serialInput(serialInput);
    for (uint64_t limit = 100'000'000; rig.m.xdata[0xFFFF] == 0 && rig.m.states < limit;) rig.cpu.step();
    Snapshot snap = snapshotOf(rig);
    snap.xdata.erase(0xFFFF);   // the cell is s51's interface there
    return snap;
}

Snapshot snapshotOf(Rig& rig) {
    Snapshot snap;
    snap.iram = rig.m.iram;
    for (uint8_t a : kComparedSfrs) snap.sfr[a] = rig.sfr(a);
    for (unsigned a = 0; a < 0x100; ++a) snap.xdata[a] = rig.m.xdata[a];
    for (unsigned a = 0xFF00; a < 0x10000; ++a) snap.xdata[a] = rig.m.xdata[a];
    snap.pc = rig.cpu.pc();
    snap.cycles = rig.m.states;
    return snap;
}

std::string hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// cycleTolerance: how far the cycle counts may differ; belowSp: internal RAM
// up to SP only (what was pushed and popped above it may differ).
void expectSame(const Snapshot& ours, const Snapshot& theirs, const std::string& what,
                uint64_t cycleTolerance = 0, bool belowSp = false) {
    EXPECT_EQ(ours.pc, theirs.pc) << what << ": PC";
    EXPECT_NEAR(double(ours.cycles), double(theirs.cycles), double(cycleTolerance)) << what << ": cycles";
    const unsigned ramEnd = belowSp ? theirs.sfr.at(0x81) + 1u : 256u;
    for (unsigned a = 0; a < ramEnd; ++a)
        EXPECT_EQ(hex(ours.iram[a]), hex(theirs.iram[a])) << what << ": IRAM " << hex(a);
    // ucsim keeps a P bit that the program wrote into PSW until A changes;
    // the 8051 computes P from A at all times.
    const uint8_t acc = ours.sfr.at(0xE0);
    EXPECT_EQ(ours.sfr.at(0xD0) & 1, __builtin_parity(acc)) << what << ": P of A " << hex(acc);
    for (auto [a, v] : theirs.sfr) {
        uint8_t mask = a == 0xD0 ? 0xFE : 0xFF;
        EXPECT_EQ(hex(ours.sfr.at(a) & mask), hex(v & mask)) << what << ": SFR " << hex(a);
    }
    for (auto [a, v] : theirs.xdata) EXPECT_EQ(hex(ours.xdata.at(a)), hex(v)) << what << ": XDATA " << hex(a);
}

bool same(const Snapshot& a, const Snapshot& b) {
    if (a.pc != b.pc || a.cycles != b.cycles || a.iram != b.iram) return false;
    for (auto [addr, v] : b.sfr)
        if ((a.sfr.at(addr) ^ v) & (addr == 0xD0 ? 0xFE : 0xFF)) return false;
    for (auto [addr, v] : b.xdata)
        if (a.xdata.at(addr) != v) return false;
    return true;
}

std::vector<uint8_t> loadFirmware(const fs::path& ihx) {
    std::vector<uint8_t> code;
    auto load = sim::loadIntelHexFile(ihx.string(), code);
    EXPECT_TRUE(load.ok) << load.error;
    return code;
}

class UcsimCompare : public ::testing::Test {
protected:
    void SetUp() override {
        if (s51Path().empty()) GTEST_SKIP() << "s51 (Debian package sdcc-ucsim) is not installed";
    }
    void TearDown() override { fs::remove_all(scratchDir()); }

    void compareCode(const std::vector<uint8_t>& code, unsigned steps, const std::string& what) {
        fs::path ihx = scratchDir() / "prog.ihx";
        {
            std::ofstream out(ihx);
            out << cputest::toIntelHex(code);
        }
        std::vector<uint8_t> image = loadFirmware(ihx);
        expectSame(runOurs(image, steps), runUcsim(ihx, {steps}), what);
        if (HasFailure()) reportFirstDifference(image, ihx, steps, what);
    }

    // Bisects for the first instruction after which the two differ.
    void reportFirstDifference(const std::vector<uint8_t>& image, const fs::path& ihx, unsigned steps,
                               const std::string& what) {
        unsigned good = 0, bad = steps;
        while (bad - good > 1) {
            unsigned mid = (good + bad) / 2;
            (same(runOurs(image, mid), runUcsim(ihx, {mid})) ? good : bad) = mid;
        }
        Snapshot before = runOurs(image, good);
        ADD_FAILURE() << what << ": first difference after instruction " << bad << ", opcode "
                      << hex(image[before.pc]) << " " << hex(image[uint16_t(before.pc + 1)]) << " "
                      << hex(image[uint16_t(before.pc + 2)]) << " at " << hex(before.pc) << ", PSW "
                      << hex(before.sfr.at(0xD0)) << ", A " << hex(before.sfr.at(0xE0));
    }
};

// ---- random instruction streams ----

// Operands of an opcode: d direct, b bit, r relative, i immediate, w 16-bit
// immediate; nullptr for opcodes left out of random streams (absolute
// jumps and calls, returns, JMP @A+DPTR, the reserved 0xA5, and PUSH/POP:
// ucsim stops stepping once a random stack wraps around).
const char* operandsOf(uint8_t op) {
    unsigned lo = op & 0x0F, hi = op >> 4;
    if (lo == 1) return nullptr;
    switch (op) {
    case 0x02: case 0x12: case 0x22: case 0x32: case 0x73: case 0xA5: case 0xC0: case 0xD0: return nullptr;
    case 0x10: case 0x20: case 0x30: return "br";
    case 0x40: case 0x50: case 0x60: case 0x70: case 0x80: return "r";
    case 0x42: case 0x52: case 0x62: return "d";
    case 0x43: case 0x53: case 0x63: case 0x75: return "di";
    case 0x72: case 0x82: case 0x92: case 0xA0: case 0xA2: case 0xB0: case 0xB2: case 0xC2: case 0xD2:
        return "b";
    case 0x85: return "dd";
    case 0x90: return "w";
    case 0xB4: return "ir";
    case 0xB5: case 0xD5: return "dr";
    case 0xC5: case 0xE5: case 0xF5: case 0x05: case 0x15: return "d";
    default: break;
    }
    if (lo == 4 && (hi == 2 || hi == 3 || hi == 4 || hi == 5 || hi == 6 || hi == 7 || hi == 9)) return "i";
    if (lo == 5 && (hi == 2 || hi == 3 || hi == 4 || hi == 5 || hi == 6 || hi == 9)) return "d";
    if ((op == 0x76 || op == 0x77) || (hi == 7 && lo >= 8)) return "i";
    if ((op >= 0x86 && op <= 0x8F) || (op >= 0xA6 && op <= 0xAF)) return "d";
    if (op >= 0xB6 && op <= 0xBF) return "ir";
    if (op >= 0xD8) {
        if (op <= 0xDF) return "r";
    }
    return "";
}

std::vector<uint8_t> randomProgram(unsigned seed, unsigned count) {
    std::mt19937 rng(seed);
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    const uint8_t sfrs[] = {0xE0, 0xF0, 0xD0, 0x82, 0x83, 0x90};
    auto direct = [&]() -> uint8_t { return pick(4) == 0 ? sfrs[pick(6)] : uint8_t(pick(0x80)); };
    auto bit = [&]() -> uint8_t {
        const uint8_t bytes[] = {0xE0, 0xF0, 0xD0, 0x90};
        // Not RS0/RS1: ucsim keeps its register bank when a bit instruction changes them.
        uint8_t b;
        do b = pick(3) == 0 ? uint8_t(bytes[pick(4)] + pick(8)) : uint8_t(pick(0x80));
        while (b == 0xD3 || b == 0xD4);
        return b;
    };
    std::vector<uint8_t> code;
    while (count-- > 0) {
        uint8_t op;
        const char* operands;
        do {
            op = uint8_t(pick(256));
            operands = operandsOf(op);
        } while (!operands);
        code.push_back(op);
        for (const char* k = operands; *k; ++k) {
            switch (*k) {
            case 'd': code.push_back(direct()); break;
            case 'b': code.push_back(bit()); break;
            case 'r': code.push_back(uint8_t(int8_t(pick(24)) - 6)); break;
            case 'i': code.push_back(uint8_t(pick(256))); break;
            case 'w':
                code.push_back(pick(2) ? 0xFF : 0x00);
                code.push_back(uint8_t(pick(256)));
                break;
            }
        }
    }
    return code;
}

}  // namespace

TEST_F(UcsimCompare, RandomInstructionStreams) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::vector<uint8_t> code = randomProgram(seed, 600);
        compareCode(code, 1500, "random program " + std::to_string(seed));
        if (HasFailure()) break;
    }
}

TEST_F(UcsimCompare, HandWrittenSnippets) {
    struct Snippet {
        const char* name;
        std::vector<uint8_t> code;
        unsigned steps;
    };
    const Snippet snippets[] = {
        {"BCD add with DA", {0x74, 0x59, 0x24, 0x38, 0xD4, 0xF8, 0x74, 0x99, 0x24, 0x99, 0xD4, 0xF9,
                             0x74, 0x0F, 0x24, 0x01, 0xD4, 0xFA}, 9},
        {"MUL and DIV", {0x74, 0xF0, 0x75, 0xF0, 0x11, 0xA4, 0xF8, 0xAB, 0xF0, 0x74, 0xFB,
                         0x75, 0xF0, 0x07, 0x84, 0xF9, 0xAC, 0xF0}, 11},
        {"DIV by zero", {0x74, 0x33, 0x75, 0xF0, 0x00, 0x84}, 3},
        {"MOVX through P2 and DPTR", {0x75, 0xA0, 0x12, 0x78, 0x34, 0x74, 0x5A, 0xF2, 0x90, 0x12, 0x35,
                                      0x74, 0xA5, 0xF0, 0xE2, 0xF9}, 8},
        {"calls, returns and JMP @A+DPTR",
         {0x12, 0x00, 0x10, 0x90, 0x00, 0x20, 0x74, 0x04, 0x73, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x78, 0x42, 0x31, 0x18, 0x22, 0, 0, 0, 0x79, 0x55, 0x22}, 9},
        {"MOVC tables", {0x90, 0x00, 0x10, 0x74, 0x02, 0x93, 0xF8, 0x74, 0x01, 0x83, 0xF9, 0x80, 0xFE,
                         0, 0, 0, 0x11, 0x22, 0x33, 0x44}, 8},
        {"loops with DJNZ and CJNE", {0x78, 0x10, 0x79, 0x00, 0x09, 0xD8, 0xFD, 0xB9, 0x10, 0xFB, 0x80, 0xFE}, 40},
    };
    for (const Snippet& s : snippets) compareCode(s.code, s.steps, s.name);
}

// SDCC-built programs from tests/sim/firmware, compared at a few points of their run.
TEST_F(UcsimCompare, SdccPrograms) {
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    fs::path firmware = fs::path(bin ? bin : "") / "firmware";
    const char* programs[] = {"arith", "sorting", "bits", "corebench"};
    unsigned found = 0;
    for (const char* name : programs) {
        fs::path ihx = firmware / name / (std::string(name) + ".ihx");
        if (!fs::exists(ihx)) continue;
        ++found;
        std::vector<uint8_t> code = loadFirmware(ihx);
        for (unsigned steps : {2000u, 30000u, 150000u})
            expectSame(runOurs(code, steps), runUcsim(ihx, {steps}),
                       std::string(name) + " after " + std::to_string(steps) + " instructions");
    }
    if (!found) GTEST_SKIP() << "no SDCC-built test firmware in " << firmware << " (sdcc not found at configure time)";
}

fs::path testFirmware(const std::string& name) {
    const char* bin = std::getenv("WENDRA_BIN_DIR");
    return fs::path(bin ? bin : "") / "firmware" / name / (name + ".ihx");
}

// An SDCC program that sleeps in idle and is woken by timer 0 and by the end
// of a transmission, run to its stop. Where the two differ, the Intel manual
// decides, and the comparison leaves the difference out: s51 runs one
// instruction after waking before it takes the interrupt that woke it (the
// manual: the interrupt is serviced, and after its RETI the instruction after
// the one that set IDL runs), so the cycles may differ by two a wake, the
// program records no low timer byte, and the stack above SP is not compared
// (its return addresses differ); s51 sends at the SMOD=1 rate also with
// SMOD=0, so the program sets SMOD. INT0 is not compared: a program alone
// cannot raise it while idle, and s51 takes an interrupt right after the
// instruction that sets EA, where the manual holds it one more instruction
// (the core tests cover INT0 ending idle).
TEST_F(UcsimCompare, IdleWokenByTimer0AndTheSerialPort) {
    const fs::path ihx = testFirmware("idle");
    if (!fs::exists(ihx)) GTEST_SKIP() << "no SDCC-built test firmware " << ihx;
    expectSame(runOursToStop(loadFirmware(ihx)), runUcsim(ihx, {}), "idle", 4 * 2, true);
}

// Mode 1 reception, polled and by the interrupt that ends idle. s51 feeds
// its input file at its own pace (not at the baud rate), so the cycles are
// not compared; it does not store the stop bit in RB8 as the manual says
// the 8051 does, so the program's count of stop bits and SCON's RB8 are
// checked on our side and then left out.
TEST_F(UcsimCompare, SerialReceiveInMode1PolledAndInIdle) {
    const fs::path ihx = testFirmware("serialin");
    if (!fs::exists(ihx)) GTEST_SKIP() << "no SDCC-built test firmware " << ihx;
    const std::string input = "ABCDEFGHIJ";
    Snapshot ours = runOursToStop(loadFirmware(ihx), input);
    Snapshot theirs = runUcsim(ihx, {.serialInput = input});
    EXPECT_EQ(std::string(ours.iram.begin() + 8, ours.iram.begin() + 16), "ABCDEFGH");
    constexpr uint8_t kStopBits = 0x30, SCON = 0x98, RB8 = 0x04;
    EXPECT_EQ(ours.iram[kStopBits], 4) << "RB8 holds each stop bit";
    EXPECT_TRUE(ours.sfr.at(SCON) & RB8);
    theirs.iram[kStopBits] = ours.iram[kStopBits];
    theirs.sfr[SCON] |= RB8;
    expectSame(ours, theirs, "serial receive", UINT32_MAX, true);
}
